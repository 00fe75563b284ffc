#include "controller/CallContext.h"

#include <atomic>

namespace {

// A thread's own context: the server's workers each serve their own till.
thread_local TCallContext* t_own = nullptr;
// The client's, for its user-interface thread and any thread it starts.
std::atomic<TCallContext*> g_default = nullptr;

}  // namespace

TCallContext* TCallContext::Current() {
    return t_own ? t_own : g_default.load(std::memory_order_acquire);
}

void TCallContext::SetCurrent(TCallContext* pContext) {
    t_own = pContext;
}

void TCallContext::SetProcessDefault(TCallContext* pContext) {
    g_default.store(pContext, std::memory_order_release);
}

TCallContextScope::TCallContextScope(TCallContext& context) : m_previous(t_own) {
    t_own = &context;
}

TCallContextScope::~TCallContextScope() {
    t_own = m_previous;
}
