#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class ModeloCat;
class TBitBtn;
class TDBEdit;
class TEdit;
class TLabel;

// "Manutenção de Categorias": the product categories (cat), each under a section, on the simple
// registration screen with ModeloCat. The section by list (typed only while altering), its
// department shown; "+" opens the section screen under the menu item "coprosecp". A copy of the
// category shown gets " - COPIA" and a new code. No delete while a subcategory or a supplier's
// category row names the category. Opened by the form key "formcat"; one instance (FormCat).
class TFormCat : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCat(QWidget *parent = nullptr);
    ~TFormCat() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEdit3; // catdes
    TLabel *LabelSecao;
    TDBEdit *DBEdit2; // catsecpcod
    TBitBtn *bbSecP;
    TBitBtn *sbSecPMais; // "+": the section screen
    TEdit *EditSecPDes;
    TLabel *LabelDepartamento;
    TEdit *EditDepPDes;

    ModeloCat &Regras() const;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbCopiarClick(QObject *sender);
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void sbSecPMaisClick(QObject *sender);
};

extern QPointer<TFormCat> FormCat;
