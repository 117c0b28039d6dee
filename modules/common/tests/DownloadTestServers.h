#pragma once
// What the download tests of the common module share, set up once per program: throwaway
// certificates that the program trusts, lighttpd on http and https, tinyproxy, the module
// registered, and a throwaway publisher key that the program trusts for signed files.
#include "testsupport/LighttpdServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TinyproxyServer.h"

#include <QString>

#include <string>
#include <string_view>

namespace DownloadTest {
LighttpdServer& Web();
TinyproxyServer& Proxy();
const TestCertificates& Certificates();
// The Base64 signature of the bytes under the trusted publisher key, or under another key.
std::string Sign(std::string_view bytes);
std::string SignWithOtherKey(std::string_view bytes);
// The bare zlib stream of the bytes.
std::string Deflate(std::string_view bytes);
// Writes a file below the document root, creating its folders.
void Publish(const std::string& path, const std::string& content);
void Unpublish(const std::string& path);
} // namespace DownloadTest
