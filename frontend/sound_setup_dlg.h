// "Sound Setup" (dialog 149) and "Custom Sound Setup" (dialog 217): the effects and
// incidental (music) volumes, sound on or off, all effects or a choice of them, incidental
// music and network speech, two test buttons; and per sound kind a switch and a volume, with
// the distance up to which other planes are heard. Almost every control writes its setting at
// once; OK applies the music and the library's shut-down, Cancel puts back what was read at
// the opening.
#pragma once

#include <array>
#include <string>

#include "platform/ui/dialog.h"

class CCustomSoundSetup : public CDialog {
public:
    struct Row {
        int kind;
        int check;
        const char* text;
        int slider;
        const char* file;  // the file whose presence enables the row; its 8th character is the digit
    };
    static const std::array<Row, 20> kRows;

    CCustomSoundSetup();
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT code, UINT pos, int ctrlId) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSetAll();
    void OnClearAll();

private:
    void EnableEngineRows(bool on);
    std::array<int, 20> savedOn_{}, savedVolume_{};
    std::array<bool, 20> present_{};
};

class CSoundSetup : public CDialog {
public:
    CSoundSetup();
    bool OnInitDialog() override;
    void OnHScroll(UINT code, UINT pos, int ctrlId) override;
    void OnTimer(UINT_PTR id) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTestFx();
    void OnTestSounds();
    void OnAllEffectsOn();
    void OnCustomize();
    void OnEnableIncidental();
    void OnEnableNetworkSpeech();
    void OnSoundOn();
    void OnSoundOff();
    void OnHelp();

    const std::string& TestFile() const { return testFile_; }

private:
    void EnableControls();
    void DisableControls();
    void StartTest(bool effects);
    void StopTest();

    int incidental_ = 0;   // 0 off, 2 on
    int speechAtOpen_ = 0;
    int soundAtOpen_ = 0, zamtorAtOpen_ = 0, effectsAtOpen_ = 0, musicAtOpen_ = 0;
    UINT_PTR timer_ = 0;
    int testing_ = 0;      // 0 none, 1 effects, 2 incidental
    std::string testFile_;
};

// What the offline front end's command 81 runs.
void RunSoundSetup();
