/*
 * Redirects the process environment to a folder tree under the system's temporary directory. Enter
 * has to run before the code under test reads these variables; it stores the root path that Root
 * returns and Leave deletes. The root is also put into the environment, which is how a child
 * process recognises that a home already exists.
 */
#include "testsupport/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {
std::string g_root;

void SetEnv(const char* name, const std::filesystem::path& value)
{
    std::filesystem::create_directories(value);
    setenv(name, value.c_str(), 1);
}
} // namespace

void TestHome::Enter()
{
    if (const char* inherited = std::getenv("CALVORO_TEST_HOME")) {
        // A child process of a test keeps its parent's home.
        g_root = inherited;
        return;
    }
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "calvoro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the test home");
    g_root = pattern;
    const std::filesystem::path root(g_root);
    SetEnv("HOME", root / "home");
    SetEnv("XDG_CONFIG_HOME", root / "home/.config");
    SetEnv("XDG_DATA_HOME", root / "home/.local/share");
    SetEnv("XDG_CACHE_HOME", root / "home/.cache");
    SetEnv("XDG_RUNTIME_DIR", root / "runtime");
    // The XDG rules want the runtime folder open to its owner alone, while create_directories
    // leaves the group and other bits to the umask.
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("CALVORO_TEST_HOME", g_root.c_str(), 1);
}

const std::string& TestHome::Root()
{
    return g_root;
}

void TestHome::Leave()
{
    // The root is empty when Enter did not run or threw. CALVORO_KEEP_TEST_HOME keeps the tree
    // whatever its value, even an empty one.
    if (g_root.empty() || std::getenv("CALVORO_KEEP_TEST_HOME"))
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}
