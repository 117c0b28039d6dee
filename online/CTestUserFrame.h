#pragma once
// The login test (request 5): the base fields only.
#include "online/CFrame.h"

class CTestUserFrame : public CFrame {};
