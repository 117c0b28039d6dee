#pragma once
// The box that refuses a number outside the range a field accepts ("Please enter an
// integer between <minimum> and <maximum>.").
void ShowIntegerRangeMessage(int minimum, int maximum);
