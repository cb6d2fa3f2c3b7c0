/*
 * Answers, for a client, payment plan, collection type or representative chosen on an order,
 * whether the choice is accepted and what the header takes from it. LeClienteCabecalhoPV fills one
 * record step by step and leaves at the first refusal, so a refused record carries little more
 * than its text, and MostraRecusaClienteCabecalhoPV turns that text into a message. The other
 * rules answer with a text as well, where empty means accepted. Nothing is kept between calls,
 * since each one reads the database again.
 */
#include "sales/EscolhaCabecalhoPV.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormExt.h"
#include "sales/FormPedidoVenda.h"

TClienteCabecalhoPV LeClienteCabecalhoPV(int cliente, int avalista, int empresa)
{
    TClienteCabecalhoPV c;
    auto cli = AbreConsultaSQL(
        QStringLiteral("Select clibloq,parcnpjcpf,parfan,clitctccod,tcdes,clibloqauto from par "
                       "join cli on cliparcod=:0 and cliparcod=parcod left join clitc on "
                       "clitcseq=1 and clitccliparcod=cliparcod left join tc on clitctccod=tccod"),
        cliente);
    auto coluna = [&cli](const char *nome) -> TField & {
        return cli->FieldByName(QString::fromLatin1(nome));
    };
    // With no row for the client the record goes back with its defaults: an empty Recusa, blank
    // texts and zeros.
    if (cli->IsEmpty())
        return c;
    c.CnpjCpf = coluna("parcnpjcpf").AsString();
    // The automatic block comes before the manual one: a client caught by both gets the automatic
    // text and flag, which decide how the refusal is shown.
    if (coluna("clibloqauto").AsString() == QLatin1String("S")) {
        // With client 5 and guarantor 9 the debtor checked is 9; with guarantor 0 it is 5.
        c.Recusa = NotaBloqueioAutomatico(avalista >= 1 ? avalista : cliente, empresa,
                                          TTitulosBloqueio::ReceberCRC);
        if (!c.Recusa.isEmpty()) {
            c.BloqueioAutomatico = true;
            return c;
        }
    }
    if (coluna("clibloq").AsString() == QLatin1String("S")) {
        c.Recusa = QStringLiteral("Cliente Bloqueado.");
        return c;
    }
    c.Fantasia = coluna("parfan").AsString();
    c.Limite =
        avalista > 0
            ? RetornaValorSQL(QStringLiteral("Select rcalim from rca where rcaparcod=:0"), avalista)
                  .AsFloat()
            : RetornaValorSQL(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente)
                  .AsFloat();
    // The available limit is worked out for the client even when Limite above came from the
    // guarantor.
    c.LimiteDisponivel = CalculaLimiteCreditoDisponivel(cliente, 0);
    c.TipoCobranca = coluna("clitctccod").AsInteger();
    c.DescricaoTipoCobranca = coluna("tcdes").AsString();
    auto rca = AbreConsultaSQL(
        QStringLiteral("select rcaparcod,pardes,(select crdesc from cr where crcod=rcacrcod) from "
                       "cli join rca on cliparcod = :0 and clircaparcod = rcaparcod join par on "
                       "parsit='A' and rcaparcod = parcod"),
        cliente);
    if (!rca->IsEmpty()) {
        c.RCA = rca->Fields(0).AsInteger();
        c.NomeRCA = rca->Fields(1).AsString();
        c.DescontoCategoriaRCA = rca->Fields(2).AsFloat();
    }
    return c;
}

void MostraRecusaClienteCabecalhoPV(const TClienteCabecalhoPV &c, int cliente)
{
    if (c.Recusa.isEmpty())
        return;
    if (!c.BloqueioAutomatico) {
        MostraMensagem(c.Recusa, MENS_INFORMACAO);
        return;
    }
    MostraMensagem(c.Recusa, MENS_ADVERTENCIA);
    TFormExt::MostraAnalise(cliente);
}

QString TextoClienteSemRCA()
{
    return QStringLiteral("Não existe RCA configurado para este cliente. Informe um!");
}

QString RecusaPlanoCliente(int plano, int cliente)
{
    // The term is tested before the credit, so a plan failing both is refused for its term.
    if (!ValidaPrazoMedioCredito(plano, cliente))
        return QStringLiteral("Prazo maior que o permitido.");
    if (!ClienteTemCreditoPlano(plano, cliente, 0))
        return QStringLiteral("Sem crédito disponível para compra.");
    return QString();
}

QString RecusaComissaoTipoCobranca(int rca, int tipoCobranca)
{
    if (RcaTemComissaoTipoCobranca(rca, tipoCobranca))
        return QString();
    return QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a "
                          "comissão para a categoria deste R.C.A. e deste tipo de cobrança!");
}

double DescontoCategoriaDoRCA(int rca)
{
    return RetornaValorSQL(QStringLiteral("select crdesc from cr join rca on crcod=rcacrcod where "
                                          "rcaparcod=:0"),
                           rca)
        .AsFloat();
}
