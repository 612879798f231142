// Preloaded into the updater to stand for a file system without RENAME_EXCHANGE, so the test
// reaches the two-rename swap.
#include <cerrno>

extern "C" int renameat2(int, const char*, int, const char*, unsigned int) {
    errno = EINVAL;
    return -1;
}
