#pragma once

// A1 files from the certifying authorities are often encrypted with RC2-40,
// which OpenSSL 3 opens only with its legacy provider. Loads it, with the
// default provider beside it (loading any provider explicitly turns off the
// implicit default one), once per process; every reader of a PKCS#12 file
// (the signature, the TLS client certificate) calls this first.
void EnsureOpenSslProviders();
