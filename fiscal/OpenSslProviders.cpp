/*
 * Loads the legacy and default providers into OpenSSL's default context on the first call only.
 */
#include "fiscal/OpenSslProviders.h"

#include <mutex>

#include <openssl/provider.h>

void EnsureOpenSslProviders() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}
