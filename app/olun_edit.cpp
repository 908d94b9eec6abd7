// Commands of the catalogue window that change the catalogue.

#include "app/olun.h"

void TFrm_Olun::Btn_AddClick() {}
void TFrm_Olun::Btn_ModifierClick() {}
void TFrm_Olun::Btn_DeleteClick() {}
