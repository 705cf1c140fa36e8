#pragma once
// The device's back action (Escape on the desktop, the back button of a phone): it closes what is
// open on top, one thing a press, and opens the settings when nothing is.
//   - a full-screen ad: nothing (the ad has its own close button);
//   - the settings panel, the challenge news, the shop, the challenge panel: closed, as a tap on its
//     close button does (nothing while that button does not take taps yet);
//   - otherwise: the settings button, when it takes a tap.
class Scene;

void BackAction(Scene& scene);
