// Linked into the dump program only where gnutls is linked statically. gnutls starts itself
// from a constructor in every run, which costs a fair part of a run that reads a document
// without encryption. Here it is started the first time qpdf asks it for a digest, a cipher or
// random bytes: the linker routes those three calls through the functions below
// (-Wl,--wrap=...), and every other gnutls call qpdf makes works on what one of them made.
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

namespace
{

int startCrypto()
{
    static const int started = gnutls_global_init();
    return started;
}

} // namespace

extern "C" {

// Asked by gnutls's constructor: 1 tells it not to start the library at program start.
GNUTLS_SKIP_GLOBAL_INIT

int __real_gnutls_hash_init(gnutls_hash_hd_t* handle, gnutls_digest_algorithm_t algorithm);
int __real_gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher,
    const gnutls_datum_t* key, const gnutls_datum_t* iv);
int __real_gnutls_rnd(gnutls_rnd_level_t level, void* data, size_t length);

int __wrap_gnutls_hash_init(gnutls_hash_hd_t* handle, gnutls_digest_algorithm_t algorithm)
{
    const int started = startCrypto();
    return started < 0 ? started : __real_gnutls_hash_init(handle, algorithm);
}

int __wrap_gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher,
    const gnutls_datum_t* key, const gnutls_datum_t* iv)
{
    const int started = startCrypto();
    return started < 0 ? started : __real_gnutls_cipher_init(handle, cipher, key, iv);
}

int __wrap_gnutls_rnd(gnutls_rnd_level_t level, void* data, size_t length)
{
    const int started = startCrypto();
    return started < 0 ? started : __real_gnutls_rnd(level, data, length);
}
}
