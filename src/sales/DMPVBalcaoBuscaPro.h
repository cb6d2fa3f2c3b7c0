#pragma once

#include "sales/DMPVBuscaPro.h"

// The counter product search's module (its statement is built by TFormPVBalcaoBuscaPro).
class TDMPVBalcaoBuscaPro : public TDMBuscaProdutoPV
{
    Q_OBJECT
public:
    explicit TDMPVBalcaoBuscaPro(QObject *parent = nullptr);
    ~TDMPVBalcaoBuscaPro() override;
};

// The module while it exists.
extern QPointer<TDMPVBalcaoBuscaPro> DMPVBalcaoBuscaPro;

// DMPVBalcaoBuscaPro, created (owned by the application object) when there is none.
TDMPVBalcaoBuscaPro &DMPVBalcaoBuscaProCompartilhado();
