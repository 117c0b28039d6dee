/*
 * Builds two certificate authorities and three server certificates by running openssl in one
 * folder. A name given to MakeCa or MakeLeaf becomes the base of its .key and .crt files, which
 * the path accessors rely on. MakeLeaf signs with files that MakeCa wrote, so both authorities
 * come first, and the chain in Create stops at the first failure.
 */
#include "testsupport/TestCertificates.h"

#include "testsupport/ChildProcess.h"

#include <filesystem>
#include <fstream>

bool TestCertificates::MakeCa(const std::string& name, const std::string& subject)
{
    const std::string base = m_folder + "/" + name;
    // -x509 makes the certificate self-signed, and -nodes leaves the key without a passphrase, so
    // no run stops to ask for one.
    return ChildProcess::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", subject, "-keyout", base + ".key", "-out", base + ".crt",
                              "-addext", "basicConstraints=critical,CA:TRUE",
                              "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                             m_folder + "/openssl.log") == 0;
}

bool TestCertificates::MakeLeaf(const std::string& name, const std::string& ca, const std::string& host,
                                const std::string& altNames)
{
    const std::string base = m_folder + "/" + name;
    const std::string caBase = m_folder + "/" + ca;
    const std::string log = m_folder + "/openssl.log";
    {
        // The inner block closes the stream, so the extensions are on disk before openssl reads
        // them.
        std::ofstream ext(base + ".ext");
        ext << "subjectAltName=" << altNames << "\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n";
    }
    // First a key and a signing request, then the signature by the CA. The alternative names come
    // from the extension file at the second step. -CAcreateserial makes the CA's serial number
    // file when it does not exist yet.
    return ChildProcess::Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host,
                              "-keyout", base + ".key", "-out", base + ".csr"}, log) == 0 &&
           ChildProcess::Run({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", caBase + ".crt",
                              "-CAkey", caBase + ".key", "-CAcreateserial", "-days", "2",
                              "-extfile", base + ".ext", "-out", base + ".crt"}, log) == 0;
}

bool TestCertificates::Create(const std::string& folder)
{
    m_folder = folder;
    std::filesystem::create_directories(folder);
    // "other" differs from "server" in host name but not in issuer, and "untrusted" in issuer but
    // not in host name, so each fails a client's check for one reason.
    return MakeCa("ca", "/CN=Calvoro Test CA") && MakeCa("untrusted-ca", "/CN=Untrusted Test CA") &&
           MakeLeaf("server", "ca", "localhost", "DNS:localhost,IP:127.0.0.1") &&
           MakeLeaf("other", "ca", "mail.other.test", "DNS:mail.other.test") &&
           MakeLeaf("untrusted", "untrusted-ca", "localhost", "DNS:localhost,IP:127.0.0.1");
}
