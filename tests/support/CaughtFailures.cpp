#include "tests/support/CaughtFailures.h"

#include "platform/ui/UiScript.h"

CaughtFailures::CaughtFailures()
    : Previous(UiScript::SetFailureHandler(
          [this](const std::string& what) { Caught.push_back(what); })) {}

CaughtFailures::~CaughtFailures() { UiScript::SetFailureHandler(Previous); }
