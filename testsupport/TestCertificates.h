#pragma once
#include <string>

// Throwaway certificates made with the openssl tool in a folder of the test: a trusted test
// CA with a server certificate for "localhost" and 127.0.0.1, a certificate of the same CA
// for another host name, and a second CA that no client trusts with its own certificate
// for "localhost". Point SSL_CERT_FILE at CaFile() to trust the first CA.
class TestCertificates {
public:
    // Makes the files under folder; false (with the reason in folder/openssl.log) on failure.
    bool Create(const std::string& folder);

    std::string CaFile() const { return m_folder + "/ca.crt"; }
    std::string ServerCert() const { return m_folder + "/server.crt"; }
    std::string ServerKey() const { return m_folder + "/server.key"; }
    std::string OtherNameCert() const { return m_folder + "/other.crt"; }
    std::string OtherNameKey() const { return m_folder + "/other.key"; }
    std::string UntrustedCert() const { return m_folder + "/untrusted.crt"; }
    std::string UntrustedKey() const { return m_folder + "/untrusted.key"; }

private:
    bool MakeCa(const std::string& name, const std::string& subject);
    bool MakeLeaf(const std::string& name, const std::string& ca, const std::string& host, const std::string& altNames);

    std::string m_folder;
};
