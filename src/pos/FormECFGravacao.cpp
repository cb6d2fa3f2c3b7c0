// The coupon sale's save: TServicoGravacaoPVVarejo run from the order dataset's post, the cut
// report and the order reopened.

#include "pos/FormECF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/GravacaoPVVarejoTela.h"

#include <QApplication>

void TFormECF::LigaGravacao()
{
    QueryPV->AfterPost = {this, [this](TDataSet &d) { QueryPVAfterPost(d); }};
}

TPedidoGravacaoPVVarejo TFormECF::DadosGravacao() const
{
    TPedidoGravacaoPVVarejo p;
    PreencheGravacaoPVVarejo(p, *QueryPV, *QueryPVI);
    p.Empresa = Sessao.CodigoEmpresa;
    p.Usuario = Sessao.CodigoUsuario;
    p.Inserindo = PedidoNovo;
    p.StatusAnterior = StatusAnterior;
    p.StatusOperacaoAnterior = StatusOperacaoAnterior;
    p.TotalAtendidoAnterior = TotalAtendidoAnterior;
    p.Reserva = ReservaPV;
    p.Atendimento = AtendimentoPV;
    p.LivroPreco = LivroPreco;
    p.CnpjCpfCliente = EditCNPJCPFDes->Text();
    p.ObservacaoAlterada = MemoObs->Text() != ObservacaoCarregada;
    p.Observacao = MemoObs->Text();
    p.MinimoBoleto = true;
    return p;
}

void TFormECF::tbGravarClick(QObject *)
{
    try {
        // A code typed in the focused field and not left yet must exist.
        if (auto *edit = qobject_cast<TDBEdit *>(QApplication::focusWidget())) {
            const QString sql = MontaSQLBusca(edit, 1);
            const QString texto = edit->Text().trimmed();
            if (!sql.isEmpty() && !texto.isEmpty() &&
                !ExisteRegistroSQL(sql, StrToIntDef(texto, 0))) {
                const TField *campo = edit->Field();
                MostraMensagem(QStringLiteral("Código \"") +
                                   (campo ? campo->DisplayLabel() : QString()) +
                                   QStringLiteral("\" inexistente!"),
                               MENS_ADVERTENCIA);
                return;
            }
        }
        gravado_.reset();
        // A failed transaction leaves the order in edit with its rows pending for another save.
        PostaVoltandoAEditar(QueryPV);
        if (gravado_) {
            const TResultadoGravacaoPVVarejo resultado = *gravado_;
            gravado_.reset();
            ConcluiGravacao(resultado);
            FaturaPedidoGravado(resultado);
        }
    } catch (const EAbort &) {
    } catch (const TRecusaGravacaoPVVarejo &e) {
        // Refused under the save's locks: nothing written, the order still in edit.
        RetomaEdicao();
        MostraRecusa(e);
    } catch (const Exception &e) {
        RetomaEdicao();
        MostraFalhaGravacao(e);
    }
}

void TFormECF::RetomaEdicao()
{
    // An altered order whose header had nothing pending left the edit with the post: it goes
    // back to it (its mark still held, released by a cancel or the next save).
    if (!Editando() && edicaoCapturada_ && QueryPV->Active() && !QueryPV->IsEmpty())
        QueryPV->Edit();
}

void TFormECF::QueryPVBeforePost(TDataSet &d)
{
    CarregaOpnf(d.FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    gravacao_ = std::make_unique<TServicoGravacaoPVVarejo>(DadosGravacao());
    TVerificacaoPVVarejo v;
    try {
        v = gravacao_->Verificar();
    } catch (const TRecusaGravacaoPVVarejo &e) {
        gravacao_.reset();
        MostraRecusa(e);
        throw EAbort();
    }
    AplicaAtendimentoPVVarejo(v, d, *QueryPVI, PedidoNovo, Sessao.CodigoEmpresa);
    RecalculaTotais();
    AplicaDecisaoCabecalhoPVVarejo(v, d);
    // A coupon on the workstation's fiscal printer stores its serial number, read before the
    // transaction (no device call while the save holds its locks).
    numeroSerieECF_.clear();
    if (v.CupomFiscal && !v.CupomNFCe) {
        if (!LeNumeroSerieECF(WorkstationFiscalPrinter(), numeroSerieECF_)) {
            gravacao_.reset();
            throw EAbort();
        }
        d.FieldByName(QStringLiteral("pv_numserieecf")).SetAsString(numeroSerieECF_);
    }
    if (PedidoNovo)
        AplicaCodigoPedidoNovoPVVarejo(v, d);
    MontaComandosGravacao(DsPV, QStringLiteral("pv"),
                          VarArrayOf({QStringLiteral("pvcod"), QStringLiteral("pvempparcod")}));
}

void TFormECF::QueryPVAfterPost(TDataSet &)
{
    if (!gravacao_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    // One transaction: the order and its lines as cached here with the service's writes. A
    // refusal or a failure leaves nothing written; the caller puts the order back in edit.
    std::unique_ptr<TServicoGravacaoPVVarejo> servico = std::move(gravacao_);
    Panel5->SetCaption(QString());
    gravado_ = servico->Gravar(numeroSerieECF_, [this](TCommandBatch &lote, int) {
        QueryPV->AddUpdatesTo(lote);
        QueryPVI->AddUpdatesTo(lote);
    });
    QueryPV->CommitUpdates();
    QueryPVI->CommitUpdates();
}

void TFormECF::MostraRecusa(const TRecusaGravacaoPVVarejo &e)
{
    MostraMensagem(e.Message(), e.Tipo());
    if (e.Alvo() == TRecusaGravacaoPVVarejo::alTipoCobranca)
        FocaControle(DBEdit6);
}

void TFormECF::ConcluiGravacao(const TResultadoGravacaoPVVarejo &r)
{
    ObservacaoCarregada = MemoObs->Text();
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    edicaoCapturada_ = false;
    PedidoNovo = false;
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    TotalAtendidoAnterior = 0;
    AbrePedido(r.Pedido, Sessao.CodigoEmpresa);
    if (r.Recusado)
        MostraMensagem(QStringLiteral("Nenhum item foi atendido. Pedido recusado."),
                       MENS_INFORMACAO);
    MostraCortes(r.Cortes);
}

void TFormECF::MostraCortes(const TRelatorioCortesPV &cortes)
{
    MemoCortes->Clear();
    if (cortes.Mostra) {
        MemoCortes->SetText(cortes.Linhas.join(QLatin1Char('\n')));
        MemoCortes->SetVisible(true);
    } else {
        MemoCortes->SetVisible(false);
        MostraMensagem(QStringLiteral("Pedido gravado com sucesso."), MENS_INFORMACAO);
    }
}

void TFormECF::FaturaPedidoGravado(const TResultadoGravacaoPVVarejo &r)
{
    // The in-use mark of an altered order goes with its save.
    MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), r.Pedido, Sessao.CodigoUsuario);
    // A refused order ("RE") is neither finalised nor billed.
    if (r.Status.trimmed() == QLatin1String("AA")) {
        TPedidoFaturamentoPVVarejo p = FaturamentoPedidoGravadoPVVarejo(
            r, *QueryPV, OperacaoPedido, Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
        // The coupon sale bills as "balcao_ecf" whatever the operation's kind, with the titles
        // effectivated as the company says, and prints nothing but the invoice.
        p.Origem = QStringLiteral("balcao_ecf");
        p.SuspendeEfetivacao = false;
        p.ImpressoesAutomaticas = false;
        p.InformaFaturamento = false;
        TFaturamentoPVVarejo faturamento(p);
        faturamento.LimpaTela = [this] { LimpaTela(); };
        const TResultadoFaturamentoPVVarejo f = faturamento.Executa();
        // A billing that failed leaves the order, back in "AA", on screen.
        if (f.Finalizado && !f.Faturado)
            AbrePedido(r.Pedido, Sessao.CodigoEmpresa);
    }
    if (QueryPV->Active())
        QueryPVAfterScroll(*QueryPV);
}

void TFormECF::LimpaTela()
{
    // The cut report of the sale just billed stays in view until the next order begins.
    const bool cortes = !MemoCortes->isHidden();
    AbrePedido(0, Sessao.CodigoEmpresa);
    EditLimDispDes->Clear();
    MemoCortes->SetVisible(cortes);
}
