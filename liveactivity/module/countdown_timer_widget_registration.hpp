#pragma once
// Registers CountdownTimerWidgetModule with the runtime's module registry. The app's registration
// unit calls this from its static initialiser, after the snapshot-safe view manager and
// ScreenCaptureDetect, so that the three classes are registered in that order (the order of static
// initialisers across units is not defined, so no unit of this library registers on its own).
// A second call registers nothing. Answers false when the registry refused the class (logged).

namespace tarn {

bool registerCountdownTimerWidgetModule();

}  // namespace tarn
