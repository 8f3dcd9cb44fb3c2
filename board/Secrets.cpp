/*
 * Gives random bytes from the kernel and OpenSSL's SHA-256 digests as lower-case hex, and compares
 * strings without stopping early.
 */
#include "board/Secrets.h"

#include <openssl/evp.h>
#include <stdexcept>
#include <sys/random.h>

namespace {

std::string hex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first: 175 gives 10 and 15, so "af".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace

namespace Secrets {

std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) throw std::runtime_error("the kernel gives no random bytes");
        got += static_cast<size_t>(n);
    }
    return hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // Differences are gathered over the full length instead of returning at the first; only
    // unequal lengths end early.
    for (size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

} // namespace Secrets
