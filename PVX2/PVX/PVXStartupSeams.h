#pragma once
// Start-up and shut-down steps of the runtime whose subsystems come later:
// each is called in its place by PVX::Init, PVX::Main and PVX::Exit and
// does nothing yet, unless noted.
namespace PVX {
namespace Seams {

// Raises the soft open-file limit to the hard limit, at most 10240 (done).
void RaiseOpenFileLimit();

// Preference domain: the parent launcher's identifier when this program is
// its child, else our own.
void ChoosePreferenceDomain();
// SDL start-up with its hints, and its shut-down (done).
void StartSDL();
void StopSDL();
// Event translation and the game-controller layer.
void InitEventTranslation();
void InitGameControllers();
void ShutdownGameControllers();
// Hides the cursor, probes every GPU through the display-device list (which
// switches to the discrete GPU where there is one), shows the cursor again.
void TriggerGpuSwitch();
// Pumps SDL events once into the message queue and input devices (done).
void PumpEvents();
// Closes the emulated registry.
void CloseRegistry();
// OpenGL core profile on or off for the contexts made later (done).
void SetUseCoreProfile(bool on);

}  // namespace Seams
}  // namespace PVX
