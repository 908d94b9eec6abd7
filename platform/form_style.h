#pragma once

// The look the forms were laid out for.

// Makes the application draw group boxes with their caption on the frame
// line (the frame starts half a caption height down, the caption breaks it),
// as the fixed positions of the forms assume; everything else keeps the
// platform's style. Safe to call more than once.
void UseFormStyle();
