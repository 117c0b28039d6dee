#include "HtmlTestApp.h"
