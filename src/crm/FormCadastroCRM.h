#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

class QGridLayout;
class TDBEdit;
class TDMCadastroCRM;

// The base of customer relations' registers on the CRUD chain (client groups, municipalities):
// the chain's states and keys with the registration controller's title and toolbar, its own
// data module (created once, when the screen first needs its data source), and rows of labelled
// data-aware edits in a grid. A register gives its configuration, its module and its controls.
class TFormCadastroCRM : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    ~TFormCadastroCRM() override;

    // Creates the screen's data module (once) and returns its data source.
    TDataSource *ObtemDataSource() override;
    TDMCadastroCRM *Modulo();

protected:
    TFormCadastroCRM(const QString &nome, const QString &caption, QWidget *parent);
    virtual TDMCadastroCRM *CriaModulo() = 0;

    // The grid the register's rows go into (inside `pai`, the client area by default).
    QGridLayout *Grade(QWidget *pai = nullptr);
    // One row: the label and a data-aware edit of `coluna` named `nome`; `largura` 0 stretches it
    // over the row.
    TDBEdit *CampoLinha(const QString &nome, const QString &rotulo, const QString &coluna,
                        int largura);
    // The key's edit, shown and never typed.
    TDBEdit *CampoChave(const QString &nome, const QString &coluna);

    int linha_ = 0;

private:
    TDMCadastroCRM *modulo_ = nullptr;
    QGridLayout *grade_ = nullptr;
};
