// OpenSSL's Ed25519 and BLAKE2b-512 behind two small calls.
#include "Ed25519.h"

#include <openssl/evp.h>

namespace signing {

bool Ed25519Verify(QByteArrayView Key, QByteArrayView Message, QByteArrayView Signature)
{
    // Ed25519 public keys are 32 bytes and signatures 64, so any other size is rejected before
    // OpenSSL is called, and the fixed lengths passed below always match the views.
    if (Key.size() != 32 || Signature.size() != 64) return false;
    EVP_PKEY* key =
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(Key.data()), 32);
    if (!key) return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool good = false;
    // A null context or a failed init leaves good false; EVP_MD_CTX_free does nothing with null,
    // so the cleanup below runs the same way on every path.
    if (context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1)
        good =
            EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(Signature.data()), 64,
                             reinterpret_cast<const unsigned char*>(Message.data()), std::size_t(Message.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return good;
}

struct TBlake2b512::TState {
    // The OpenSSL context is created with the state and freed by its destructor, so its lifetime
    // is exactly the hasher's; the constructor sets it to BLAKE2b-512 before any Update.
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    ~TState() { EVP_MD_CTX_free(Context); }
};

TBlake2b512::TBlake2b512()
    : fState(std::make_unique<TState>())
{
    EVP_DigestInit_ex(fState->Context, EVP_blake2b512(), nullptr);
}

TBlake2b512::~TBlake2b512() = default;

void TBlake2b512::Update(QByteArrayView Bytes)
{
    EVP_DigestUpdate(fState->Context, Bytes.data(), std::size_t(Bytes.size()));
}

QByteArray TBlake2b512::Final()
{
    // The buffer holds the full 64-byte BLAKE2b-512 digest, and the resize trims it to the length
    // OpenSSL reports writing.
    QByteArray digest(64, '\0');
    unsigned int size = 0;
    EVP_DigestFinal_ex(fState->Context, reinterpret_cast<unsigned char*>(digest.data()), &size);
    digest.resize(int(size));
    return digest;
}

} // namespace signing
