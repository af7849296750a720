// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ALSA and JACK print their own diagnostics on standard error whenever PortAudio looks for
// devices (dozens of lines on a machine without sound). Their error output is routed to our
// log at debug level instead, so only the program's own warnings and errors reach stderr.
namespace tessomir {

// Installs the handlers once per process, before the first Pa_Initialize; later calls do
// nothing. A library that is not loaded is left alone.
void quiet_audio_libraries();

}  // namespace tessomir
