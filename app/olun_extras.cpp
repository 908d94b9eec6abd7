// Clipboard copies, printing, the change of film directory and the about box.

#include "app/olun.h"

void TFrm_Olun::CopyTextToClipboard(const QString&) {}
void TFrm_Olun::PopMnu_Copier_TitreClick() {}
void TFrm_Olun::PopMnu_Copier_RealisateurClick() {}
void TFrm_Olun::PopMnu_copier_AnneClick() {}
void TFrm_Olun::PopMnu_Copier_NationaliteClick() {}
void TFrm_Olun::PopMnu_Copier_TypeClick() {}
void TFrm_Olun::PopMnu_Copier_DureeClick() {}
void TFrm_Olun::PopMnu_Copier_ActeurClick() {}
void TFrm_Olun::PopMnu_Copier_ActeursClick() {}
void TFrm_Olun::PopMnu_FilmClick() {}
void TFrm_Olun::PopMnu_FilmsClick() {}
void TFrm_Olun::PopMnu_CopyFilenameClick() {}
void TFrm_Olun::Btn_PrintClick() {}
void TFrm_Olun::Btn_PrintConfClick() {}
void TFrm_Olun::PopMnu_PrintClick() {}
void TFrm_Olun::Btn_ChangeDirClick() {}
void TFrm_Olun::Btn_AboutClick() {}
