/*
 * Drives a maintenance screen from its show handler to its close handler, with the dataset's state
 * deciding which buttons work, what Esc does and whether closing must ask. Rights are stored on
 * the form itself as a dynamic property, while LookupConcluido, CodigoLookupAtual and
 * TeclaCtrlPressionada are shared by the whole program. Failed saves meet in that same state:
 * PostaVoltandoAEditar puts the row back in edit and rethrows, and FechaFormularioDataSet then
 * sees a row still being edited and refuses to close. Functions that return bool or show the
 * failure end it there; the others let it go on to the caller.
 */
#include "core/forms/RotinasCadastro.h"

#include "core/controls/BaloesHint.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormBase.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"

#include <QVariantList>

namespace {

// Name of the form property holding the rights as a list in the order insert, alter, delete; the
// writer and the reader must agree on that order.
const char *const PropriedadeDireitos = "orvDireitosTela";

TDataSet *DataSetDe(TDataSource *fonte)
{
    return fonte ? fonte->DataSet() : nullptr;
}

bool Editando(TDataSetState estado)
{
    return estado == dsEdit || estado == dsInsert;
}

// No data source counts as inactive, so the toolbar treats such a screen as not editing.
TDataSetState EstadoFonte(TDataSource *fonte)
{
    return fonte ? fonte->State() : dsInactive;
}

void Habilita(TForm *form, const char *nome, bool habilitado)
{
    if (TControl *botao = ControlOf(form->FindComponent(QLatin1String(nome))))
        botao->SetEnabled(habilitado);
}

TStatusBar *BarraStatus(TForm *form)
{
    return form ? dynamic_cast<TStatusBar *>(form->FindComponent(QStringLiteral("StatusBar1")))
                : nullptr;
}

// Closed first so that the new parameter values take effect on opening. A dataset that is not a
// TQuery is just reopened.
void ReabreComParametrosZero(TDataSet &dataSet)
{
    if (dataSet.Active())
        dataSet.Close();
    if (auto *query = qobject_cast<TQuery *>(&dataSet)) {
        TParams &params = query->Params();
        for (int i = 0; i < params.Count(); ++i)
            params[i].SetValue(Variant(0));
    }
    dataSet.Open();
}

// One empty element is enough to make the whole set empty; an array with no elements is not empty,
// so its statement still runs.
bool ParametroVazio(const Variant &params)
{
    if (params.IsArray()) {
        for (int i = 0; i < params.ArrayLength(); ++i)
            if (ValorVazio(params[i]))
                return true;
        return false;
    }
    return ValorVazio(params);
}

QString PerguntaExclusao(const QString &descricao, const QString &oQue)
{
    return QStringLiteral("tem certeza que deseja excluir ") + oQue + QStringLiteral("\r\n\"") +
           descricao + QStringLiteral("\"?");
}

} // namespace

void IniciaFormulario(TForm *form, TDataSource *fonte)
{
    if (!form)
        return;
    CriaBaloesHint(form);
    if (TDataSet *dataSet = DataSetDe(fonte))
        ReabreComParametrosZero(*dataSet);
    // The " - [" mark shows the caption was already decorated; without the test each new show
    // would append login and company again. "Clientes" for login "ana" becomes "Clientes - [ANA] -
    // [" plus the trade name and "]".
    if (!form->Caption().contains(QStringLiteral(" - ["))) {
        const QString fantasia =
            VarToStr(RetornaValorSQL(QStringLiteral("select parfan from par where parcod =:0"),
                                     Variant(Sessao.CodigoEmpresa)));
        form->SetCaption(form->Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() +
                         QStringLiteral("] - [") + fantasia + u']');
    }
    LookupConcluido = true;
    if (TStatusBar *barra = BarraStatus(form); barra && barra->Panels().Count() > 0)
        barra->Panels()[0].SetText(QString());
}

void DefinePrivilegiosForm(TForm *form, bool incluir, bool alterar, bool excluir)
{
    if (form)
        form->setProperty(PropriedadeDireitos, QVariantList{incluir, alterar, excluir});
}

void AtualizaBotoesToolbar(TDataSource *fonte, TForm *form)
{
    if (!form)
        return;
    // Copies the program-wide triple once. From then on the property is valid, so later changes to
    // the triple do not reach this form; calling DefinePrivilegiosForm still replaces the copy.
    if (!form->property(PropriedadeDireitos).isValid())
        DefinePrivilegiosForm(form, DireitoIncluir, DireitoAlterar, DireitoExcluir);
    // A list shorter than three gives false for the missing rights.
    const QVariantList direitos = form->property(PropriedadeDireitos).toList();
    const bool incluir = direitos.value(0).toBool();
    const bool alterar = direitos.value(1).toBool();
    const bool excluir = direitos.value(2).toBool();

    const bool editando = Editando(EstadoFonte(fonte));
    TDataSet *dataSet = DataSetDe(fonte);
    // No dataset and a closed one count as empty, and IsEmpty is asked only of an open one.
    const bool vazio = !dataSet || !dataSet->Active() || dataSet->IsEmpty();
    Habilita(form, "tbNovo", !editando && incluir);
    Habilita(form, "tbAlterar", !editando && !vazio && alterar);
    Habilita(form, "tbGravar", editando);
    Habilita(form, "tbExcluir", !editando && !vazio && excluir);
    Habilita(form, "tbImprimir", !editando && !vazio);
    Habilita(form, "tbBuscar", !editando);
    Habilita(form, "tbListagem", !editando);
    Habilita(form, "tbSair", !editando);
    MostraEstadoStatusBar(fonte, form);
}

// The last two rights come in the opposite order to DefinePrivilegiosForm, and as all are bool a
// swapped call still compiles.
void AtualizaBotoesToolbarPermissoes(TDataSource *fonte, TForm *form, bool incluir, bool excluir,
                                     bool alterar)
{
    if (!form)
        return;
    const bool editando = Editando(EstadoFonte(fonte));
    TDataSet *dataSet = DataSetDe(fonte);
    // The order of the tests matters: the first field is read only once the dataset is known to be
    // open and to have fields. A row whose first field is NULL counts as no row.
    const bool registro =
        dataSet && dataSet->Active() && dataSet->FieldCount() > 0 && !dataSet->Fields(0).IsNull();
    Habilita(form, "tbNovo", !editando && incluir);
    Habilita(form, "tbAlterar", !editando && registro && alterar);
    Habilita(form, "tbGravar", editando);
    Habilita(form, "tbExcluir", !editando && registro && excluir);
    Habilita(form, "tbBuscar", !editando);
    Habilita(form, "tbImprimir", !editando && registro);
    Habilita(form, "tbSair", !editando);
    MostraEstadoStatusBar(fonte, form);
}

void MostraEstadoStatusBar(TDataSource *fonte, TForm *form)
{
    TStatusBar *barra = BarraStatus(form);
    // Panels 0 and 1 are both written below, so a bar with fewer than two is left alone.
    if (!barra || barra->Panels().Count() < 2)
        return;
    switch (EstadoFonte(fonte)) {
    case dsBrowse:
        barra->Panels()[1].SetText(QStringLiteral("Consultando"));
        break;
    case dsEdit:
        barra->Panels()[1].SetText(QStringLiteral("Alterando"));
        barra->Panels()[0].SetText(QString());
        break;
    case dsInsert:
        barra->Panels()[1].SetText(QStringLiteral("Incluindo"));
        barra->Panels()[0].SetText(QString());
        break;
    // Any other state, inactive included, leaves the previous text on the panel.
    default:
        break;
    }
}

void TrataTeclasFormulario(TDataSource *fonte, int tecla, int contextoAjuda, TPageControl *paginas,
                           TForm *form)
{
    switch (tecla) {
    case VK_CONTROL:
        TeclaCtrlPressionada = true;
        break;
    case VK_ESCAPE: {
        TDataSet *dataSet = DataSetDe(fonte);
        if (dataSet && Editando(dataSet->State())) {
            if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                               MENS_CONFIRMACAO) != mrYes)
                return;
            // Read before Cancel, which ends the edit and would leave no way to tell an edit from
            // an insert.
            const TDataSetState estado = dataSet->State();
            dataSet->Cancel();
            // After a cancelled edit the row is the same one, so the handler is called by hand to
            // let the screen show its stored values again.
            if (estado == dsEdit && dataSet->AfterScroll)
                dataSet->AfterScroll(*dataSet);
        } else if (form) {
            form->Close();
        }
        break;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (paginas && TeclaCtrlPressionada && paginas->PageCount() > 0) {
            const int total = paginas->PageCount();
            // With no active page the index is negative; it is taken as page 0.
            const int atual = qMax(0, paginas->ActivePageIndex());
            const int passo = tecla == VK_RIGHT ? 1 : -1;
            // Adding the total keeps the sum from going negative. With 3 pages, left from page 0
            // gives (0 - 1 + 3) % 3 = 2, and right from page 2 gives (2 + 1 + 3) % 3 = 0.
            paginas->SetActivePageIndex((atual + passo + total) % total);
        }
        break;
    case VK_F1:
        AbreAjuda(contextoAjuda);
        break;
    default:
        break;
    }
}

void FechaFormularioDataSet(TForm *form, TDataSet *dataSet)
{
    if (dataSet && Editando(dataSet->State())) {
        switch (MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"),
                               MENS_GRAVACAO)) {
        case mrCancel:
            // Throws EAbort, so control does not fall into the next case and the dataset and the
            // list entry below stay untouched.
            Abort();
        case mrYes:
            if (TControl *gravar =
                    form ? ControlOf(form->FindComponent(QStringLiteral("tbGravar"))) : nullptr) {
                // Whatever the click throws stops here; the dataset's state, not the exception,
                // decides below whether the screen may close. A form without tbGravar saves
                // nothing and so is kept open as well.
                try {
                    gravar->Click();
                } catch (const EAbort &) {
                } catch (...) {
                    Application().HandleException(form);
                }
            }
            // A save that failed has said so and left the row in edit: the typed data stays.
            if (Editando(dataSet->State()))
                Abort();
            break;
        case mrNo:
            dataSet->Cancel();
            break;
        default:
            break;
        }
    }
    // Reached only when nothing aborted, so a screen that refuses to close keeps its data open and
    // its entry marked open.
    if (dataSet)
        dataSet->Close();
    if (form)
        RegistraFormFechado(ListaFormsAbertos, form);
}

void ConfirmaExcluiRegistro(TDataSource *fonte, const QString &descricao, const QString &oQue)
{
    if (MostraMensagem(PerguntaExclusao(descricao, oQue), MENS_EXCLUSAO) != mrYes)
        return;
    if (TDataSet *dataSet = DataSetDe(fonte))
        dataSet->Delete();
}

bool ExcluiComConfirmacao(TDataSource *fonte, const QString &descricao, const QString &oQue)
{
    if (MostraMensagem(PerguntaExclusao(descricao, oQue), MENS_EXCLUSAO) != mrYes)
        return false;
    TDataSet *dataSet = DataSetDe(fonte);
    if (!dataSet)
        return false;
    try {
        // The EAbort handler stands before the general one, otherwise a silent abort would be
        // shown as a warning.
        dataSet->Delete();
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return false;
    } catch (const std::exception &e) {
        MostraMensagem(QString::fromUtf8(e.what()), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

bool ConfirmaExcluiSQL(TDataSource *fonte, const QString &sql, const Variant &params)
{
    TDataSet *dataSet = DataSetDe(fonte);
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return false;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_EXCLUSAO) != mrYes)
        return false;
    try {
        // The scope ends with the try block: if ExecutaSQL throws, Confirmar is never reached and
        // the statement is not committed.
        TEscopoTransacao transacao(fonte);
        ExecutaSQL(sql, params);
        transacao.Confirmar();
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return false;
    }
    // The statement went around the dataset, which still holds the old rows; its cache is settled
    // first, then closing and opening reads what the database now has.
    if (dataSet->CachedUpdates())
        dataSet->CommitUpdates();
    dataSet->Close();
    dataSet->Open();
    return true;
}

void CopiaRegistro(TDataSource *fonte, const QList<QWidget *> &controles, const QString &sql,
                   const Variant &params, const TRegraCopia &regra)
{
    TDataSet *dataSet = DataSetDe(fonte);
    if (!dataSet)
        return;
    // Taken before Insert, because controls bound to the dataset change as soon as the new row
    // becomes current.
    QStringList textos;
    for (QWidget *controle : controles)
        textos << TextoControle(controle);

    std::unique_ptr<TQuery> origem = AbreConsultaSQL(sql, params);
    dataSet->Insert();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField &campo = dataSet->Fields(i);
        const TField &coluna = origem->FieldByName(campo.FieldName());
        // A NULL column is skipped, so a value the insert itself gave the new row survives.
        if (!coluna.IsNull())
            campo.SetValue(coluna.Value());
    }

    // Gives null for a position past the last field, so a rule that names a field the dataset
    // lacks is skipped.
    auto campo = [dataSet](int indice) -> TField * {
        return indice < dataSet->FieldCount() ? &dataSet->Fields(indice) : nullptr;
    };
    // Must run before the key is zeroed. With CampoCodigo 0, ZeraChave on and a source key of 15,
    // the code kept is "15" while the new row's key becomes 0.
    if (TField *c = campo(regra.CampoCodigo))
        CodigoLookupAtual = c->AsString();
    if (regra.ZeraChave)
        if (TField *chave = campo(0))
            chave->SetAsInteger(0);
    if (regra.MarcaCopia)
        if (TField *descricao = campo(1)) {
            // Built from the source's second column, not from the new row's field: "Mesa" gives
            // "Mesa - COPIA". A source with a single column gives just the suffix.
            const QString original =
                origem->FieldCount() > 1 ? origem->Fields(1).AsString() : QString();
            descricao->SetAsString(original + QStringLiteral(" - COPIA"));
        }
    origem.reset();

    // Pairs text and control by position, relying on the list being the same as when the texts
    // were read.
    for (qsizetype i = 0; i < controles.size(); ++i)
        DefineTextoControle(controles[i], textos[i]);
    // Skips the first PrimeiroControle controls: with 4, remembering starts at the fifth.
    MemorizaDescricoes(controles.mid(regra.PrimeiroControle), u'r');
}

void ExcluiTodosRegistros(TDataSource *fonte)
{
    TDataSet *dataSet = DataSetDe(fonte);
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    // Controls are enabled again only if they were disabled here, so a caller that had already
    // disabled them keeps them so. Both the normal end and the catch below honour this.
    const bool desabilitar = !dataSet->ControlsDisabled();
    if (desabilitar)
        dataSet->DisableControls();
    try {
        dataSet->First();
        while (!dataSet->IsEmpty()) {
            const int antes = dataSet->RecordCount();
            dataSet->Delete();
            // Without this test a row that Delete leaves in place would loop forever: 3 rows
            // before and still 3 after ends the loop. An exception from Delete also ends it, with
            // the rows already deleted staying deleted in the dataset.
            if (dataSet->RecordCount() >= antes)
                break; // a handler kept the row: nothing more can go
        }
    } catch (...) {
        if (desabilitar)
            dataSet->EnableControls();
        throw;
    }
    if (desabilitar)
        dataSet->EnableControls();
}

void PreencheControlesSQL(const QString &sql, const Variant &params,
                          const QList<QWidget *> &controles)
{
    if (ParametroVazio(params)) {
        for (QWidget *controle : controles)
            DefineTextoControle(controle, QString());
        return;
    }
    const Variant valores = RetornaValorSQL(sql, params);
    auto preenche = [](QWidget *controle, const Variant &valor) {
        DefineTextoControle(controle, ValorVazio(valor) ? QString() : VariantParaTexto(valor));
    };
    // A single value instead of an array goes to the first control only; the other controls keep
    // their text.
    if (!valores.IsArray()) {
        if (!controles.isEmpty())
            preenche(controles.first(), valores);
        return;
    }
    // Stops at the shorter side: 3 columns and 2 controls fill two, while 2 columns and 3 controls
    // leave the third as it was.
    for (int i = 0; i < valores.ArrayLength() && i < controles.size(); ++i)
        preenche(controles[i], valores[i]);
}

void CarregaControlesSQL(const QString &sql, const Variant &params,
                         const QList<QWidget *> &controles)
{
    PreencheControlesSQL(sql, params, controles);
}

bool PesquisaRegistroBase(const QString &sql, TDataSource *fonte, TField *campoFoco, bool limitar)
{
    return PesquisaRegistro(sql, fonte, campoFoco, limitar);
}

void TrataTeclasCadastro(TDataSource *fonte, int &key, int contextoAjuda, TPageControl *paginas,
                         TForm *form, const std::function<void()> &teclaBase)
{
    if (key == VK_ESCAPE || key == VK_F1) {
        // Saved and cleared before the handling, so the key counts as taken even if the handling
        // throws.
        const int tecla = key;
        key = 0;
        TrataTeclasFormulario(fonte, tecla, contextoAjuda, paginas, form);
        return;
    }
    if (teclaBase)
        teclaBase();
    // Passes key after teclaBase had its turn, so a key the base handler set to 0 does nothing
    // here.
    TrataTeclasFormulario(fonte, key, contextoAjuda, paginas, form);
}

// An exception that is neither EAbort nor Exception is not stopped and reaches the caller.
void GravaMostrandoFalha(const std::function<void()> &grava)
{
    try {
        grava();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

TDataSource *CriaFonteCadastro(QObject *dono, const QString &nome, TDataSet *dataSet)
{
    auto *fonte = new TDataSource(dono);
    fonte->setObjectName(nome);
    fonte->SetAutoEdit(false);
    fonte->SetDataSet(dataSet);
    return fonte;
}

void AplicaExclusaoCadastro(TDataSource &fonte, TDataSet &dataSet,
                            const std::function<void()> &atualiza)
{
    try {
        AplicaAtualizacoesTransacao(fonte);
    } catch (...) {
        // Not deleted in the database: the row comes back on the screen.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        // Runs after the cancel so that the refresh already sees the restored row, and before the
        // rethrow, which skips the call below.
        atualiza();
        throw;
    }
    atualiza();
}

void RegistraDigitado(TDataSet *dataSet)
{
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        dataSet->UpdateRecord();
}

bool VoltaEdicaoAposFalha(TDataSet *dataSet, bool *falhou)
{
    // Browse with updates pending means the post itself finished but its write did not. A row
    // still in edit or insert needs nothing, and one without pending changes has nothing to
    // recover.
    if (dataSet->State() != dsBrowse || !dataSet->UpdatesPending())
        return false;
    // Set before Edit, so that handlers Edit sets off already find it true.
    if (falhou)
        *falhou = true;
    dataSet->Edit();
    return true;
}

void MostraFalhaGravacao(const Exception &e, TPageControl *paginas)
{
    // Only a TExcecaoDataSet goes to the display that takes the page control; for other exceptions
    // `paginas` is not used.
    if (const auto *excecao = dynamic_cast<const TExcecaoDataSet *>(&e))
        MostraExcecaoDataSet(*excecao, paginas);
    else
        MostraTextoExcecao(e);
}

void PostaVoltandoAEditar(TDataSet *dataSet, bool *falhou)
{
    try {
        dataSet->Post();
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        // The row reached the cache but the database refused it: back to editing, so that
        // nothing typed is lost and the screen never shows it as saved.
        VoltaEdicaoAposFalha(dataSet, falhou);
        throw;
    }
}
