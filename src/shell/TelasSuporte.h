#pragma once

// Registers the shell's support screens with the screen registry: the backup request
// ("formbckup", TFormBckUp) and the query tool ("formvalidaquery", TFormValidaQuery).
void RegistrarTelasSuporte();
