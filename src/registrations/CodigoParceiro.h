#pragma once

#include <QtGlobal>

class TField;

// A new party code from "seq_par", with its check digits when the company's configuration asks
// for them (conf_usa_dv_vux_par "S").
qint64 NovoCodigoParceiro();

// Gives the party-code field a new code unless it holds one already (a save retried after a
// refusal keeps the code it drew); returns the field's code.
qint64 GaranteCodigoParceiro(TField &codigo);
