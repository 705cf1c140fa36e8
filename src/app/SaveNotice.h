#pragma once
// Whether what the game saves is being kept, said to the player for as long as it is not: the HUD's
// notice (BuildNotice) and the window's or tab's title. The window and the page ask it after every
// frame. Saves are not kept while the device refuses them (Backend::KeepsSaves: the browser's
// storage blocked or full) or while the preference store's saves fail (PreferenceStore::SaveFailing:
// a disk that filled, a data folder taken away); the game plays on from memory, and the first save
// that lands again takes the notice away.
class Backend;
class Scene;

class SaveNotice {
  public:
    /// Shows the notice and marks the title when saves stopped being kept since the last call,
    /// hides it and gives the title back when they are kept again; nothing when neither changed.
    void Update(Backend& backend, Scene& scene);
    /// The notice is up.
    bool saying() const { return up; }

  private:
    bool up = false;
};
