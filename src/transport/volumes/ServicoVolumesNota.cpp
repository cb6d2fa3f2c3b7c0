/*
 * Reads, saves and prints the packing data of an invoice: its volumes, gross and net weight and
 * kind of volume. Ler fills a TVolumesNota, the same record that Gravar writes back and the print
 * methods take their codes and counts from. Gravar calls EnviadaReceita inside its own
 * transaction, after locking the row, and refuses an invoice that already has a protocol. No state
 * is kept between calls, and the methods that accept a TDatabase fall back to dbvux() when given
 * none.
 */
#include "transport/volumes/ServicoVolumesNota.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "transport/volumes/EtiquetasVolume.h"

namespace {

// No row comes back for an invoice of another model or without an nfe row; an empty text means the
// nfe row exists but holds no protocol yet.
const QString SqlProtocolo =
    QStringLiteral("select coalesce(nfe_infprot_nprot, '') from nf join nfe on nfenfcod = nfcod "
                   "where nfcod = :0 and nfmodelo = '55'");

} // namespace

TVolumesNota TServicoVolumesNota::Ler(int nfcod)
{
    TVolumesNota n;
    // The values are picked up below by position, so the select list and the r[] indexes must
    // change together. With nfvol 0 and nfnumvol 3, Volumes becomes 3; if that record is then
    // saved, Gravar stores the 3 in nfvol.
    const Variant r = RetornaValorSQL(
        QStringLiteral("select nfcod, coalesce(nfnum, 0), coalesce(nfparcod, 0), "
                       "coalesce(nfpvcod, 0), case when coalesce(nfvol, 0) = 0 then "
                       "coalesce(nfnumvol, 0) else nfvol end, coalesce(nfpesobruto, 0), "
                       "coalesce(nfpesoliq, 0), coalesce(nfespecievolume, '') from nf where "
                       "nfcod = :0"),
        nfcod);
    // A result that is not an array is taken as no invoice found: the default record goes back,
    // recognisable by Nota = 0.
    if (!r.IsArray())
        return n;
    n.Nota = r[0].AsInteger();
    n.Numero = r[1].AsInteger();
    n.Cliente = r[2].AsInteger();
    n.Pedido = r[3].AsInteger();
    n.Volumes = r[4].AsFloat();
    n.PesoBruto = r[5].AsFloat();
    n.PesoLiquido = r[6].AsFloat();
    n.Especie = r[7].AsString();
    return n;
}

// The number is cast to text so that like can match part of it: the pattern "12%" finds 12, 120
// and 1234.
QString TServicoVolumesNota::SqlBusca(int empresa)
{
    // The company is a number of the session; the typed number is bound by the search.
    return QStringLiteral("select nfcod, nfnum, nfpvcod, nfserie, nfparcod, pardes as Cliente, "
                          "nfcadhorario, nfvl from nf join par on parcod = nfparcod join opnf on "
                          "opnfcod = nfopnfcod where nftipoemissao = 'P' and nfempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and cast(nfnum as varchar(254)) like :0 order by nfnum");
}

QString TServicoVolumesNota::SqlItens()
{
    return QStringLiteral("select coalesce(nfpvcod, 0) as nfpvcod, procod, prodes, uvedes, "
                          "nfiqtde, nfivl, nfibcicms, nfialiqicms, nfivlisento, nfivloutros, "
                          "count(*) over () as qtitem from nfi join nf on nfcod = nfinfcod join "
                          "pro on procod = nfiprocod left join uve on uvecod = nfiuvecod and "
                          "uveprocod = nfiprocod where nfinfcod = :0 order by prodes");
}

bool TServicoVolumesNota::EnviadaReceita(int nfcod, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    TCommandBatch l(b);
    l.Add(SqlProtocolo, Variant(nfcod));
    l.Read();
    const Variant protocolo = l.Value(0); // Null: no NF-e row
    // A protocol made only of blanks counts as none, just like a missing row.
    return !protocolo.IsNull() && !protocolo.AsString().trimmed().isEmpty();
}

QString TServicoVolumesNota::TextoNotaEnviada()
{
    return QStringLiteral("Essa nota não pode ser alterada pois já foi enviada para receita.");
}

void TServicoVolumesNota::Gravar(const TVolumesNota &nota, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    TEscopoTransacaoEm transacao(b);
    {
        // The row is locked before the protocol is looked at; in the opposite order, a protocol
        // could arrive between the check and the lock and the update would still go through.
        TCommandBatch trava(b);
        trava.Add(QStringLiteral("select nfcod from nf where nfcod = :0 for update"),
                  Variant(nota.Nota));
        trava.Read();
    }
    // The check gets the same database as the lock, so it runs within this transaction. The
    // exception leaves before Confirmar, with the update not yet issued.
    if (EnviadaReceita(nota.Nota, &b))
        throw Exception(TextoNotaEnviada());
    TCommandBatch escrita(b);
    escrita.Add(
        QStringLiteral("update nf set nfpesobruto = :0, nfpesoliq = :1, nfvol = :2, "
                       "nfespecievolume = :3 where nfcod = :4"),
        VarArrayOf({Variant(nota.PesoBruto), Variant(nota.PesoLiquido), Variant(nota.Volumes),
                    Variant(nota.Especie.toUpper()), Variant(nota.Nota)}));
    escrita.Execute();
    transacao.Confirmar();
}

bool TServicoVolumesNota::ImprimirGrafico(const TVolumesNota &nota)
{
    // The report is selected by the order, not by the invoice: order 512 gives "P_PVCOD=512".
    return AbreGerenciadorImpressao(QStringLiteral("ETIQUETA_VOLUME"),
                                    QStringLiteral("P_PVCOD=") + QString::number(nota.Pedido));
}

bool TServicoVolumesNota::ImprimirZebra(const TVolumesNota &nota, int layout,
                                        const std::function<void(const QString &)> &log)
{
    if (layout < 1)
        throw Exception(TextoSemLayoutZebra());
    return ImprimirEtiquetas(layout, {TZebraItem{QString::number(nota.Nota), 1}}, 1000, log);
}

bool TServicoVolumesNota::ImprimirCaracter(const TVolumesNota &nota, int layout,
                                           bool primeiraImpressao)
{
    const int porLinha = EtiquetasPorLinha(layout);
    if (porLinha < 1)
        throw Exception(TextoSemEtiquetasPorLinha());
    QString porta;
    EscolhePortaImpressora(porta);
    if (porta.isEmpty())
        return false;
    // The label count is the whole part of the volumes, so 2.5 volumes ask for 2 labels.
    ImprimirEtiquetasTexto(porta, DadosEtiquetaVolume(nota.Numero, nota.Cliente), int(nota.Volumes),
                           porLinha, primeiraImpressao);
    return true;
}

QString TServicoVolumesNota::TextoSemLayoutZebra()
{
    return QStringLiteral("Selecione um layout de impressão Zebra.");
}

// Both lists take a description pattern as :0; for a mode other than 'G' or 'Z' the text is empty
// and there is nothing to run.
QString TServicoVolumesNota::SqlListaLayouts(QChar modo, int empresa)
{
    if (modo == QLatin1Char('G'))
        return QStringLiteral("select confgetiqid, confgetiqdes as Descricao from confgetiq "
                              "where confgetiqdes like :0 order by Descricao");
    if (modo == QLatin1Char('Z'))
        return QStringLiteral("select lecod as Codigo, ledes as Descrição from layetiq where "
                              "leempparcod = ") +
               QString::number(empresa) + QStringLiteral(" and ledes like :0 order by ledes");
    return QString();
}
