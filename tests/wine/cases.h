// The cases of the Wine suite; each runs in its own driver process.
#pragma once

namespace wine {

void SingleInstance();
void QuitCode();
void TrayMenu();
void DialogOpensOn();
void DialogOpensOffSwitchOnOk();
void StepsAndCancel();
void Typing();
void ResetAndRadios();
void VideoCompanionReload();
void DisplayChanges();
void AboutBox();
void German();
void ProbeStartUp();
void ChipId();
void FirstRegisterAccess();
void StartUpPalettes();
void Blanking();
void UnknownAccess();

void UninstallerSilent();
void UninstallerAnsweredNo();
void UninstallerAnsweredYesThenNo();
void UninstallerGerman();

} // namespace wine
