#pragma once
// A new account (request 2): the fields of an account's details.
#include "online/CUserDetailsFrame.h"

class CAddUserFrame : public CUserDetailsFrame {};
