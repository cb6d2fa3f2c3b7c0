/*
 * Turns the row chosen in a listing into the parameters of the query behind the calling screen. A
 * double click, to which the base class also sends Enter, copies the listing's leading columns by
 * position into that query and reopens it. Fonte must therefore be set before a row is confirmed,
 * and the statement must list its columns in the order of the parameters.
 */
#include "core/listings/FormL2.h"

#include "core/forms/RegistroForms.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Label.h"

#include <QVBoxLayout>

QPointer<TFormL2> FormL2;
TTipoColunaBusca TFormL2::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormL2::TFormL2(QWidget *parent) : TFormListagemImediata(parent, true)
{
    setObjectName(QStringLiteral("FormL2"));
    resize(750, 487);
    LabelInativos = new TLabel(QStringLiteral("*Linha em vermelho INATIVOS*"), this);
    LabelInativos->SetName(QStringLiteral("LabelInativos"));
    LabelInativos->Font().SetColor(clRed);
    LabelInativos->Font().SetStyle(fsBold);
    Layout()->insertWidget(0, LabelInativos);
    FormL2 = this;
    DefineJanelaAuxiliar(TJanelaAuxiliar::FormL2, []() -> TForm * { return FormL2.data(); });

    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TFormL2::~TFormL2() = default;

void TFormL2::DBGridBDblClick(QObject *)
{
    TQuery *listagem = Consulta();
    if (!listagem->Active() || listagem->IsEmpty())
        return;
    auto *consulta = Fonte ? qobject_cast<TQuery *>(Fonte->DataSet()) : nullptr;
    if (!consulta || consulta->ParamCount() == 0)
        throw Exception(
            QStringLiteral("A pesquisa precisa da consulta da tela, com ao menos um parâmetro."));
    const int parametros = consulta->ParamCount();
    // Column i feeds parameter i, so a query with 2 parameters needs at least 2 listing columns;
    // further columns are only displayed. Checking before Close means a refusal leaves the
    // screen's rows open.
    if (parametros > listagem->FieldCount())
        throw Exception(QStringLiteral("A pesquisa não tem colunas para os %1 parâmetros da "
                                       "consulta da tela.")
                            .arg(parametros));
    consulta->Close();
    for (int i = 0; i < parametros; ++i)
        consulta->Params()[i].SetValue(listagem->Fields(i).Value());
    consulta->Open();
    SetModalResult(mrOk);
}

void TFormL2::Cancela()
{
    Consulta()->Close();
    Close();
}

void TFormL2::FormShow(QObject *)
{
    Application().FlashTaskbar(this);
    // This reopens the listing through the title click, then looks for the screen's current record
    // in it.
    ReposicionaColunaBusca(this, DBGridB, Fonte);
    DBGridB->SetFocus();
}

void TFormL2::FormClose(QObject *, TCloseAction &)
{
    OrdemDecrescenteBusca = false;
    // The grid is detached before the query closes, so it no longer follows the query.
    DBGridB->SetDataSource(nullptr);
    Consulta()->Close();
}

void TFormL2::DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna, TGridDrawState estado)
{
    if (!ModoCores || !coluna) {
        TFormListagem::DesenhaCelula(rect, dataCol, coluna, estado);
        return;
    }
    TField *status = Consulta()->FindField(CampoStatus);
    TColor cor = clBlack;
    if (status) {
        const qsizetype i = Valores.indexOf(status->AsString());
        if (i >= 0 && i < Cores.size())
            cor = Cores.at(i);
    }
    DBGridB->Canvas().Font().SetColor(cor);
    DBGridB->DefaultDrawColumnCell(rect, dataCol, coluna, estado);
}
