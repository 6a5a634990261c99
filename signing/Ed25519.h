// Ed25519 signature checks and BLAKE2b-512 through OpenSSL, for signify and minisign.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace signing {

// Whether Signature (64 bytes) is Key's (32 bytes) Ed25519 signature of Message.
bool Ed25519Verify(QByteArrayView Key, QByteArrayView Message, QByteArrayView Signature);

// BLAKE2b with a 64-byte digest, fed in pieces (minisign's pre-hashed form).
class TBlake2b512 {
public:
    TBlake2b512();
    ~TBlake2b512();
    TBlake2b512(const TBlake2b512&) = delete;
    TBlake2b512& operator=(const TBlake2b512&) = delete;
    void Update(QByteArrayView Bytes);
    QByteArray Final();

private:
    struct TState;
    std::unique_ptr<TState> fState;
};

} // namespace signing
