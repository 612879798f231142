// Preloaded into the updater to stand for a file system without RENAME_EXCHANGE, so the test
// reaches the two-rename swap. With ATTENDRA_FAIL_RENAME_ONTO set, the first rename onto that path
// fails as well, as the second rename of a swap can.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" int renameat2(int, const char*, int, const char*, unsigned int) {
    errno = EINVAL;
    return -1;
}

extern "C" int rename(const char* from, const char* to) {
    static bool failed = false;
    const char* failOnto = std::getenv("ATTENDRA_FAIL_RENAME_ONTO");
    if (!failed && failOnto && std::strcmp(failOnto, to) == 0) {
        failed = true;
        errno = EXDEV;
        return -1;
    }
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
