#pragma once

// The program's message boxes: the dialog service's requests shown as modal
// Qt message boxes, with the program's captions and button texts.
namespace MessageBox {

// Makes the dialog service show real message boxes; call once the
// application object exists.
void install();

} // namespace MessageBox
