/*
 * Builds the negotiated plan page and saves the order on the screen. A save runs from
 * tbGravarClick to GravarPedido, which flushes pending edits, copies header, lines and instalments
 * into one plain structure through DadosGravacao, lets the service check it, asks the user what
 * the check raised, writes, and then reloads the order. CapturaPedidoCarregado has to run after a
 * load, since the status and lines it keeps go along with the current ones in the next save.
 * Instalment work is handed to GradeParcelas, which takes the order total from the displayed text.
 */
#include "core/text/Valores.h"
#include "sales/FormPV.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/DBGridAutoEdit.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "sales/CabecalhoGravacaoPV.h"
#include "sales/FormPVLinhas.h"
#include "sales/GradeParcelasNegociadas.h"
#include "sales/Parcelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <vector>

// The order's save ("&Gravar") and the page "Plano Negociado".

void TFormPV::MontaPaginaPlanoNegociado()
{
    // The instalment rows, with the fields the grid and the events use.
    QPvPlpg->AddField(QStringLiteral("pvplpgpvcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Pedido"))
        .SetVisible(false);
    QPvPlpg->AddField(QStringLiteral("pvplpgparc"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Parcela"));
    QPvPlpg->AddField(QStringLiteral("pvplpgtccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód. Cobrança"));
    QPvPlpg->AddField(QStringLiteral("pvplpgdtvenc"), ftDate)
        .SetDisplayLabel(QStringLiteral("Dt. Venc."))
        .SetEditMask(QStringLiteral("!99/99/00;1;_"));
    QPvPlpg->AddField(QStringLiteral("pvplpgv"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QPvPlpg->AddField(QStringLiteral("tcdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Cobrança"));
    QPvPlpg->AddField(QStringLiteral("botaodelete"), ftString, 1)
        .SetDisplayLabel(QStringLiteral(" "));

    auto *v = new QVBoxLayout(tsPlanoNegociado);
    gbPlanoNegociado = new TGroupBox(QStringLiteral("Plano Negociado"), tsPlanoNegociado);
    gbPlanoNegociado->SetName(QStringLiteral("gbPlanoNegociado"));
    auto *g = new QGridLayout(gbPlanoNegociado);
    auto edit = [this](const char *nome) {
        auto *e = new TEdit(gbPlanoNegociado);
        e->SetName(QString::fromLatin1(nome));
        return e;
    };
    EditPlpgNumParc = edit("EditPlpgNumParc");
    EditCobCod = edit("EditCobCod");
    bbCob = new TBitBtn(QStringLiteral("..."), gbPlanoNegociado);
    bbCob->SetName(QStringLiteral("bbCob"));
    EditCobDes = edit("EditCobDes");
    EditCobDes->SetReadOnly(true);
    EditIntervalo = edit("EditIntervalo");
    EditDtVenc = new TMaskEdit(gbPlanoNegociado);
    EditDtVenc->SetName(QStringLiteral("EditDtVenc"));
    EditDtVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    // The inner lists are vectors: a nested initializer_list's array would die with the
    // full-expression that makes the outer list, before the loop reads it.
    int coluna = 0;
    for (const auto &[rotulo, controles] :
         std::initializer_list<std::pair<const char *, std::vector<QWidget *>>>{
             {"Qt. Parcelas", {EditPlpgNumParc}},
             {"Cobrança", {EditCobCod, bbCob, EditCobDes}},
             {"Intervalo", {EditIntervalo}},
             {"Dt. Venc.", {EditDtVenc}}}) {
        // The column advances per control, not per label, so a label sits over the first control
        // of its group: "Cobrança" at column 1 with controls in 1 to 3, "Intervalo" at 4, "Dt.
        // Venc." at 5.
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), gbPlanoNegociado), 0, coluna);
        for (QWidget *w : controles)
            g->addWidget(w, 1, coluna++);
    }
    v->addWidget(gbPlanoNegociado);

    gbParcelas = new TGroupBox(QStringLiteral("Parcelas"), tsPlanoNegociado);
    gbParcelas->SetName(QStringLiteral("gbParcelas"));
    auto *vp = new QVBoxLayout(gbParcelas);
    DBGridPvPlpg = new TDBGrid(gbParcelas);
    DBGridPvPlpg->SetName(QStringLiteral("DBGridPvPlpg"));
    DBGridPvPlpg->SetDataSource(DsPVPlpg);
    for (const auto &[campo, titulo, somenteLeitura] :
         std::initializer_list<std::tuple<const char *, const char *, bool>>{
             {"pvplpgparc", "Parcela", true},
             {"pvplpgtccod", "Cód. Cobrança", false},
             {"tcdes", "Cobrança", true},
             {"pvplpgdtvenc", "Dt. Venc.", false},
             {"pvplpgv", "Valor", false},
             {"botaodelete", " ", true}}) {
        TColumn *c = DBGridPvPlpg->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetReadOnly(somenteLeitura);
    }
    vp->addWidget(DBGridPvPlpg, 1);
    auto *totais = new QHBoxLayout;
    lbTotal = new TLabel(QStringLiteral("0,00"), gbParcelas);
    lbTotal->SetName(QStringLiteral("lbTotal"));
    lbDiferenca = new TLabel(QStringLiteral("0,00"), gbParcelas);
    lbDiferenca->SetName(QStringLiteral("lbDiferenca"));
    for (TLabel *l : {lbTotal, lbDiferenca}) {
        l->setMinimumWidth(90);
        l->SetAlignment(taRightJustify);
    }
    totais->addStretch(1);
    totais->addWidget(new TLabel(QStringLiteral("Total Lançado: "), gbParcelas));
    totais->addWidget(lbTotal);
    totais->addSpacing(24);
    totais->addWidget(new TLabel(QStringLiteral("Diferença:"), gbParcelas));
    totais->addWidget(lbDiferenca);
    vp->addLayout(totais);
    v->addWidget(gbParcelas, 1);

    // Lookups of the collection type, the edit and the grid's code column: the screen's table of
    // lookup statements.
    TCriadorLookup::Create(
        EditCobCod, {EditCobDes}, bbCob,
        [this](QObject *s, int tipo, QString &sql) { MontarSQLLookup(s, tipo, sql); });
    // Columns()[1] is the collection code by its place in the list above; moving that entry would
    // attach the lookup to another column.
    TCriadorLookupGrid::Create(DBGridPvPlpg)
        ->AdicionarColuna(DBGridPvPlpg->Columns()[1],
                          {&QPvPlpg->FieldByName(QStringLiteral("tcdes"))},
                          [this](QObject *grade, int, int tipo, QString &sql) {
                              MontarSQLLookup(grade, tipo, sql);
                          });
    TDBGridAutoEdit::Create(DBGridPvPlpg);

    EditPlpgNumParc->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditPlpgNumParc->OnExit = {this, &TFormPV::EditPlpgNumParcExit};
    EditPlpgNumParc->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    EditDtVenc->OnKeyPress = {this, &TFormPV::EditDtVencKeyPress};
    gbPlanoNegociado->OnExit = {this, &TFormPV::gbPlanoNegociadoExit};
    // The grid helper gets functions rather than values, so total, order code and editing state
    // are read when it needs them, and stay right after another order is loaded.
    GradeParcelas = new TGradeParcelasNegociadas(
        this, {QPvPlpg, DBGridPvPlpg, lbTotal, lbDiferenca, QStringLiteral("pvplpg"),
               [this] { return TotalPedidoExibido(); },
               [this] { return QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(); },
               [this] { return Editando(); },
               // The totals strip shows the same two figures.
               [this] {
                   EditParcelasLancadas->SetText(lbTotal->Caption());
                   EditParcelasDiferenca->SetText(lbDiferenca->Caption());
               }});
}

// Parses the text of the total edit, so it is only as current as the last refresh of that edit;
// the save and the instalments both use this figure.
double TFormPV::TotalPedidoExibido() const
{
    return ExtraiValor(EditVlTotal->Text());
}

// Does nothing before the page is built. The grid itself is not disabled, just its automatic
// editing, so the rows can still be browsed while the order is not being edited.
void TFormPV::HabilitarPlanoNegociado(bool editando)
{
    if (!gbPlanoNegociado)
        return;
    gbPlanoNegociado->SetEnabled(editando);
    if (auto *autoEdicao = DBGridPvPlpg->findChild<TDBGridAutoEdit *>())
        autoEdicao->PermitirEdicao(editando);
}

void TFormPV::AtualizarTotaisParcelas()
{
    GradeParcelas->AtualizarTotais();
}

// Suggests the rest of the plan once the count is left. The date goes back to today every time,
// replacing one typed before, while the interval becomes 30 only if blank.
void TFormPV::EditPlpgNumParcExit(QObject *sender)
{
    RestauraCorControle(sender);
    EditDtVenc->SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));
    if (EditIntervalo->Text().isEmpty())
        EditIntervalo->SetText(QStringLiteral("30"));
}

void TFormPV::EditDtVencKeyPress(QObject *, QChar &key)
{
    if (key != QChar(VK_RETURN))
        return;
    key = QChar();
    const double total = TotalPedidoExibido();
    const TPlanoNegociadoDigitado plano = LePlanoNegociado(
        EditPlpgNumParc->Text(), EditCobCod->Text(), EditIntervalo->Text(), EditDtVenc->Text());
    GradeParcelas->Gerar(plano.Quantidade, plano.Cobranca, plano.Intervalo, false,
                         plano.PrimeiroVencimento, total);
    // Called directly because the focus is still inside the group; the fields were already read
    // into plano, so emptying them loses nothing.
    gbPlanoNegociadoExit(gbPlanoNegociado);
}

// Also runs when the focus leaves the group, so a plan typed without Enter is dropped; instalments
// already generated are not touched.
void TFormPV::gbPlanoNegociadoExit(QObject *)
{
    for (TCustomEdit *e :
         {static_cast<TCustomEdit *>(EditPlpgNumParc), static_cast<TCustomEdit *>(EditCobCod),
          static_cast<TCustomEdit *>(EditIntervalo), static_cast<TCustomEdit *>(EditDtVenc)})
        e->Clear();
}

void TFormPV::DBGridPvPlpgCellClick(TColumn *column)
{
    GradeParcelas->CliqueCelula(column);
}

// Keeps the order as loaded: its status and, by sequence, each line's product, packaging and
// pviqtdeate. The save passes this beside the current lines, so it must be taken again after each
// load or save, before the user changes anything.
void TFormPV::CapturaPedidoCarregado()
{
    StatusInicial = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    LinhasCapturadas.clear();
    LinhasPV::LeCadaLinha(*QueryPVI, [&] {
        LinhasCapturadas[QueryPVI->FieldByName(QStringLiteral("pviseq")).AsInteger()] = {
            QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger(),
            QueryPVI->FieldByName(QStringLiteral("pviuvecod")).AsInteger(),
            LinhasPV::Numero(QueryPVI->FieldByName(QStringLiteral("pviqtdeate")))};
    });
}

// Copies what the save needs out of the datasets and controls. It reads the current field values,
// so pending edits must be flushed first, as GravarPedido does.
TPedidoGravacaoPV TFormPV::DadosGravacao() const
{
    TPedidoGravacaoPV e;
    // The two arrays are paired by position: entry 0 of ObservacoesCarregadas belongs to
    // MemoObsNF, 1 to MemoObsPed and 2 to MemoObsMapa, so reordering one list means reordering the
    // other.
    const TMemo *memos[3] = {MemoObsNF, MemoObsPed, MemoObsMapa};
    const QString *carregadas[3] = {&ObservacoesCarregadas[0], &ObservacoesCarregadas[1],
                                    &ObservacoesCarregadas[2]};
    PreencheCabecalhoGravacaoPV(e, *QueryPV, *DBRadioGroupSta, *EditSubTotal, memos, carregadas);
    e.Inserindo = QueryPV->State() == dsInsert;
    e.PedidoNovo = PedidoNovo;
    e.StatusInicial = StatusInicial;
    e.TotalExibido = TotalPedidoExibido();
    LinhasPV::LeCadaLinha(*QueryPVI, [&] {
        auto i = [this](const char *nome) {
            return LinhasPV::Numero(QueryPVI->FieldByName(QString::fromLatin1(nome)));
        };
        // Positional initialisation: the values must follow the field order of the item structure.
        // Codes and sequence are cut to integers, quantity and price keep their decimals.
        e.Itens.push_back({int(i("pviseq")), int(i("pviprocod")), int(i("pviuvecod")), i("pviqtde"),
                           i("pvivlven"), int(i("pvipromcod")), int(i("pvidescqtdecod"))});
    });
    // A new order has no stored lines to compare with, and the map may still hold those of the
    // order shown earlier, so an empty one goes out.
    e.LinhasCapturadas = PedidoNovo ? std::map<int, TLinhaCapturadaPV>() : LinhasCapturadas;
    LinhasPV::LeCadaLinha(*QPvPlpg, [&] {
        // An empty due date is passed as an invalid QDate, leaving it recognisable instead of
        // turning into some real day.
        const TField &vencimento = QPvPlpg->FieldByName(QStringLiteral("pvplpgdtvenc"));
        e.Parcelas.push_back(
            {QPvPlpg->FieldByName(QStringLiteral("pvplpgparc")).AsInteger(),
             int(LinhasPV::Numero(QPvPlpg->FieldByName(QStringLiteral("pvplpgtccod")))),
             vencimento.IsNull() ? QDate() : vencimento.AsDate(),
             LinhasPV::Numero(QPvPlpg->FieldByName(QStringLiteral("pvplpgv")))});
    });
    e.UsaSolicitacaoDesconto = UsaSolicitacaoDesconto;
    e.AlterarPedidoMapeado = AlterarPedidoMapeado;
    e.Usuario = Sessao.CodigoUsuario;
    return e;
}

void TFormPV::tbGravarClick(QObject *)
{
    if (Gravando || !QueryPV->Active() || !Editando())
        return;
    // Gravando is raised before the confirmation opens, so a second click that arrives while a
    // dialog is up returns at the first test.
    LinhasPV::TFlagAtiva gravando(Gravando);
    tbGravar->SetEnabled(false);
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                       MENS_CONFIRMACAO) == mrYes)
        GravarPedido();
    AtualizarEstado();
}

// Returns true only after the order is stored and reloaded. An answer that stops the save, or a
// failure before the service has written, gives false with the cached changes still in place, so
// the user can correct and try again.
bool TFormPV::GravarPedido()
{
    try {
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &sql) {
            MontarSQLLookup(s, tipo, sql);
        });
        // Moves text still in the bound controls into the record, and the next line posts an
        // instalment row being edited; DadosGravacao would otherwise copy the older values.
        QueryPV->UpdateRecord();
        QPvPlpg->CheckBrowseMode();
        TServicoGravacaoPV servico(DadosGravacao());
        const TPerguntasGravacaoPV perguntas = servico.Verificar();
        VerificaCamposObrigatorios(*DsPV);
        TRespostasGravacaoPV respostas;
        // An empty text means nothing to ask. A no ends the save with the refusal text; a yes goes
        // on with a discount request.
        if (!perguntas.ValorMinimo.isEmpty()) {
            if (MostraMensagem(perguntas.ValorMinimo, MENS_CONFIRMACAO) != mrYes) {
                MostraMensagem(perguntas.RecusaValorMinimo, MENS_ADVERTENCIA);
                return false;
            }
            respostas.RequisitarDesconto = true;
        }
        // Here a no does not stop the save: the order is written without the block.
        if (perguntas.BloqueioSeparacao)
            respostas.BloquearSeparacao =
                MostraMensagem(
                    QStringLiteral("Deseja gravar pedido de venda bloqueado para separação?"),
                    MENS_CONFIRMACAO) == mrYes;
        // Lines the item dataset still holds unwritten (deleted, changed or added since the
        // order was loaded) are written by the save itself, after its locks and before it
        // reads and cuts them, in its transaction.
        if (QueryPVI->Active())
            servico.SetEscritasPendentes(
                [this](TCommandBatch &lote) { QueryPVI->AddUpdatesTo(lote); });
        const TResultadoGravacaoPV resultado = servico.Gravar(respostas, this);

        // Saved: the screen's cached changes are in the database; the order is shown as saved.
        const int pvcod = CodigoPedidoTela();
        // Both codes are taken before the cancels below, which discard the record on the screen;
        // AbrePedido needs them to find the order again.
        const int empresa = EmpresaPedidoTela();
        QPvPlpg->CancelUpdates();
        QueryPVI->CancelUpdates();
        QueryPV->Cancel();
        QueryPV->CancelUpdates();
        PedidoNovo = false;
        PageControl1->SetActivePageIndex(0);
        // A counter-channel order saved approved got its counter loading in the save.
        AbrePedido(pvcod, empresa);
        CapturaPedidoCarregado();
        if (!resultado.AvisoRestricao.isEmpty())
            MostraMensagem(resultado.AvisoRestricao, MENS_INFORMACAO);
        if (!resultado.AvisoBloqueio.isEmpty())
            MostraMensagem(resultado.AvisoBloqueio, MENS_INFORMACAO);
        return true;
    } catch (const TRecusaGravacaoPV &e) {
        MostraRecusaGravacao(e);
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Last because handlers are tried in order: EAbort is an Exception too and has to end
        // silently above.
        MostraTextoExcecao(e);
    }
    return false;
}

// Takes the user to what the service refused, then shows its message: the plan page, one
// instalment's cell, or a header field.
void TFormPV::MostraRecusaGravacao(const TRecusaGravacaoPV &e)
{
    switch (e.Alvo()) {
    case TRecusaGravacaoPV::alPlanoNegociado:
        PageControl1->SetActivePageIndex(tsPlanoNegociado->PageIndex());
        break;
    case TRecusaGravacaoPV::alParcela:
        PageControl1->SetActivePageIndex(tsPlanoNegociado->PageIndex());
        if (QPvPlpg->Locate(QStringLiteral("pvplpgparc"), e.Parcela()))
            DBGridPvPlpg->SetSelectedField(&QPvPlpg->FieldByName(e.Campo()));
        DBGridPvPlpg->SetFocus();
        break;
    case TRecusaGravacaoPV::alCampo:
        // A field that QueryPV lacks falls through to the plain warning at the end. When it
        // exists, the data exception shows the message, and the return keeps it from appearing
        // twice.
        if (TField *f = QueryPV->FindField(e.Campo())) {
            if (e.ZeraCampo())
                f->SetAsFloat(0);
            MostraExcecaoDataSet(TExcecaoDataSet(e.Message(), false, f), PageControl1);
            return;
        }
        break;
    case TRecusaGravacaoPV::alNenhum:
        break;
    }
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}
