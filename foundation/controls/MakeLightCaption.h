#pragma once
// Turns a gradient caption into the light strip of the smaller pages: the button face
// running down into the face darkened by factor, its height changed by heightDelta.
class CGradientStatic;

void MakeLightCaption(CGradientStatic* caption, int heightDelta, double factor);
