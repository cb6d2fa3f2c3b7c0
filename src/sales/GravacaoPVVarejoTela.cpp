/*
 * Carries a counter order between the screen's datasets and the plain structs of the save. The
 * header `pv` and the lines `pvi` are read into TPedidoGravacaoPVVarejo; once Verificar has
 * decided, the served quantities, status, plan columns and new code go back into the same
 * datasets. After the save, its result and the header together give the billing request. Lines and
 * decisions are matched by position alone, so `pvi` must keep its rows and their order between the
 * reading and the writing back.
 */
#include "sales/GravacaoPVVarejoTela.h"

#include "core/rules/OperacaoFiscal.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/ItemPVVarejo.h"

#include <utility>

void PreencheGravacaoPVVarejo(TPedidoGravacaoPVVarejo &p, TDataSet &pv, TDataSet &pvi)
{
    auto inteiro = [&pv](const char *c) {
        return pv.FieldByName(QString::fromLatin1(c)).AsInteger();
    };
    auto texto = [&pv](const char *c) { return pv.FieldByName(QString::fromLatin1(c)).AsString(); };
    p.Pedido = inteiro("pvcod");
    p.Rca = inteiro("pvparcod");
    p.RcaAlternativo = inteiro("pvrcaaltparcod");
    p.Cliente = inteiro("pvcliparcod");
    p.Plano = inteiro("pvppcod");
    p.TipoCobranca = inteiro("pvtccod");
    p.Operacao = inteiro("pvopnfcod");
    p.ValorTotal = pv.FieldByName(QStringLiteral("pvvt")).AsFloat();
    p.DataProgramada = pv.FieldByName(QStringLiteral("pvdprog")).AsDateTime();
    p.UfManifesto = texto("pvufmf");
    p.Apelido = texto("pv_apelido");
    p.CnpjCpfECF = texto("pv_cnpjcpf_ecf");
    p.SomaDiferencaPrecos = SomaDiferencaPrecosPV(pvi);
    p.Itens.clear();
    // The loop below leaves the cursor past the last line; the bookmark puts it back where it was.
    const TBookmark posicao = pvi.GetBookmark();
    for (pvi.First(); !pvi.Eof(); pvi.Next()) {
        auto f = [&pvi](const char *c) -> TField & {
            return pvi.FieldByName(QString::fromLatin1(c));
        };
        // Values go in by position, in the order TItemGravacaoPVVarejo declares its fields, so a
        // field added or moved there must be moved here too.
        p.Itens.push_back({f("pviprocod").AsInteger(), f("pviuvessegcod").AsInteger(),
                           f("pviqtde").AsFloat(), f("pviuvemult").AsFloat(), f("pvivv").AsFloat(),
                           f("pvivvate").AsFloat(), f("pviprodes").AsString()});
    }
    pvi.GotoBookmark(posicao);
}

void AplicaAtendimentoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv, TDataSet &pvi,
                               bool novo, int empresa)
{
    pvi.DisableControls();
    std::size_t i = 0;
    for (pvi.First(); !pvi.Eof(); pvi.Next(), ++i) {
        // A line beyond the end of Atendidas gets 0: with two quantities and three lines, the
        // third is stored as not served.
        const double atendida = i < v.Atendidas.size() ? v.Atendidas[i] : 0.0;
        pvi.Edit();
        pvi.FieldByName(QStringLiteral("pviqtdeate")).SetAsFloat(atendida);
        pvi.FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(atendida);
        if (novo) {
            pvi.FieldByName(QStringLiteral("pvipvcod")).SetAsInteger(v.Pedido);
            pvi.FieldByName(QStringLiteral("pvipvempparcod")).SetAsInteger(empresa);
        }
        pvi.Post();
    }
    pvi.First();
    pvi.EnableControls();
    // Unlike the lines, the header gets no Edit or Post here: the caller brings it in an editable
    // state and posts it.
    pv.FieldByName(QStringLiteral("pvqtdetitensate")).SetAsInteger(v.Atendimento.ItensAtendidos);
    const double total = ArredondaDuasCasas(v.Atendimento.TotalAtendido);
    pv.FieldByName(QStringLiteral("pvvtate")).SetAsFloat(total);
    pv.FieldByName(QStringLiteral("pvvtatecar")).SetAsFloat(total);
}

void AplicaDecisaoCabecalhoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv)
{
    // Without a plan column the field becomes null, while pvclpcodate below is written as it
    // comes, 0 included.
    if (v.ColunaPlano > 0)
        pv.FieldByName(QStringLiteral("pvclpcod")).SetAsInteger(v.ColunaPlano);
    else
        pv.FieldByName(QStringLiteral("pvclpcod")).Clear();
    pv.FieldByName(QStringLiteral("pvclpcodate")).SetAsInteger(v.ColunaAtendimento);
    // Without the flag the header keeps the value it has, since the 0 in Prorrogacao is then only
    // a default.
    if (v.DefineProrrogacao)
        pv.FieldByName(QStringLiteral("pvclippprorrog")).SetAsInteger(v.Prorrogacao);
    pv.FieldByName(QStringLiteral("pvsta")).SetAsString(v.Status);
    if (pv.FieldByName(QStringLiteral("pvdesc")).IsNull())
        pv.FieldByName(QStringLiteral("pvdesc")).SetAsFloat(0);
}

void AplicaCodigoPedidoNovoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv)
{
    pv.FieldByName(QStringLiteral("pvcod")).SetAsInteger(v.Pedido);
    for (const auto &[coluna, valor] :
         {std::pair{"pv_av_codigo", v.Area}, std::pair{"pv_cg_codigo", v.GrupoCliente},
          std::pair{"pvsupparcod", v.Supervisor}}) {
        TField &f = pv.FieldByName(QString::fromLatin1(coluna));
        // 0 means none and is stored as null, not as a code 0.
        if (valor > 0)
            f.SetAsInteger(valor);
        else
            f.Clear();
    }
}

TPedidoFaturamentoPVVarejo FaturamentoPedidoGravadoPVVarejo(const TResultadoGravacaoPVVarejo &r,
                                                            TDataSet &pv,
                                                            const RegistroOpnf &operacao,
                                                            int empresa, int usuario)
{
    TPedidoFaturamentoPVVarejo p;
    p.Empresa = empresa;
    p.Pedido = r.Pedido;
    p.Usuario = usuario;
    p.Status = r.Status;
    // When `pv` is closed, empty or on another order, the status stays the one from `r`, and
    // client, collection type and plan keep the struct's defaults.
    if (pv.Active() && !pv.IsEmpty() &&
        pv.FieldByName(QStringLiteral("pvcod")).AsInteger() == r.Pedido) {
        p.Status = pv.FieldByName(QStringLiteral("pvsta")).AsString();
        p.Cliente = pv.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
        p.TipoCobranca = pv.FieldByName(QStringLiteral("pvtccod")).AsInteger();
        p.Plano = pv.FieldByName(QStringLiteral("pvppcod")).AsInteger();
    }
    p.StatusOperacao = operacao.Status;
    p.EspecieOperacao = operacao.Especie;
    return p;
}
