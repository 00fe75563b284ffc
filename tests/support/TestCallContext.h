#pragma once

#include "controller/CallContext.h"

// The calling thread's call context for the lifetime of a test: two tiers,
// no session, as a server worker has it, unless the test changes it.
class TestCallContext {
public:
    explicit TestCallContext(int tiers = 2) { m_context.Tiers = tiers; }

    TCallContext& Context() { return m_context; }
    TCallContext* operator->() { return &m_context; }

private:
    TCallContext m_context;
    TCallContextScope m_scope{m_context};
};
