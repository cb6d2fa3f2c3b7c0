/*
 * Checks access keys, records an invoice's authorisation protocol, turns a saved XML file into a
 * DANFE and maps two small tables of codes and names. The functions are independent of each other
 * and hold no state beyond the constant tables. The two DANFE functions share one loader, which
 * raises before anything is printed if the DANFE, the file or the note is not there. The database
 * functions add no error handling of their own.
 */
#include "invoicing/nfe/RotinasNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisDFeDANFeReport.h"
#include "platform/rtl/Variant.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

bool ValidaChaveNFe(const QString &chave)
{
    // Length and digits are tested first, so ValidaChaveAcesso receives nothing but 44 digits.
    if (chave.size() != 44 || !SoDigitos(chave))
        return false;
    return ValidaChaveAcesso(chave);
}

QString RetiraPrefixoChave(const QString &texto)
{
    // The prefix is cut by position and its letters are not compared, so a bare key would lose its
    // first three digits.
    return texto.size() <= 3 ? QString() : texto.mid(3);
}

void AtualizaProtocoloNFe(int nfcod, const QString &tpAmb, const QString &verAplic,
                          const QDateTime &dhRecbto, const QString &digVal, const QString &cStat,
                          const QString &nProt, const QString &xMotivo)
{
    // The values follow the markers :0 to :7, which is not the order of the parameters; a new
    // column needs its marker and its value at the same position.
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_dhrecbto = :0, nfe_infprot_nprot = :1, "
                              "nfe_infprot_msg = :2, nfe_infprot_tpamb = :3, "
                              "nfe_infprot_veraplic = :4, nfe_infprot_digval = :5, "
                              "nfe_infprot_cstat = :6, ") +
                   SqlSituacaoAutorizacaoNFe + QStringLiteral(" where nfenfcod = :7"),
               VarArrayOf({dhRecbto, nProt, xMotivo, tpAmb, verAplic, digVal, cStat, nfcod}));
}

void NotaExcluida(int numero, const QString &serie, int parceiro, int empresa)
{
    RetornaValorSQL(QStringLiteral("select nfsta from nf where nfparcod = :0 and nfnum = :1 and "
                                   "nfserie = :2 and nfempparcod = :3"),
                    VarArrayOf({parceiro, numero, serie, empresa}));
}

namespace {

// Loads the file into a list of its own (the component's list stays as it is) and hands the
// first note to `acao` with the component's DANFE.
template <typename F> void ComNotaDoArquivo(TFisNFe &componente, const QString &arquivo, F acao)
{
    TFisDFeDANFeReport *danfe = componente.DANFE();
    if (!danfe)
        throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
    if (!QFileInfo::exists(arquivo))
        throw EFisNFeException(QStringLiteral("Arquivo XML da NF-e não encontrado: ") + arquivo);
    // This list lives until the function returns, and the note handed to `acao` belongs to it.
    // `acao` must finish its work with the note before returning and keep no reference to it.
    TNotasFiscais notas(&componente);
    if (!notas.LoadFromFile(arquivo, false) || notas.Count() == 0)
        throw EFisNFeException(QStringLiteral("O arquivo não contém uma NF-e: ") + arquivo);
    acao(*danfe, notas.Items(0)->NFe());
}

} // namespace

void ImprimeDANFEArquivo(TFisNFe &componente, const QString &arquivo)
{
    ComNotaDoArquivo(componente, arquivo,
                     [](TFisDFeDANFeReport &danfe, const TNFe &nfe) { danfe.ImprimirDANFE(&nfe); });
}

void SalvaPDFArquivo(TFisNFe &componente, const QString &arquivo)
{
    ComNotaDoArquivo(componente, arquivo, [](TFisDFeDANFeReport &danfe, const TNFe &nfe) {
        danfe.IndiceNota = 0;
        danfe.ImprimirDANFEPDF(&nfe);
    });
}

QString CodigoFormaPagamentoNFe(const QString &tipoCobranca)
{
    static const QHash<QString, QString> codigos = {
        {QStringLiteral("DINHEIRO"), QStringLiteral("01")},
        {QStringLiteral("CHEQUE"), QStringLiteral("02")},
        {QStringLiteral("CARTAO_CREDITO"), QStringLiteral("03")},
        {QStringLiteral("CARTAO_DEBITO"), QStringLiteral("04")},
        {QStringLiteral("BOLETO"), QStringLiteral("15")},
        {QStringLiteral("PIX"), QStringLiteral("17")}};
    // The lookup is by exact text, so "pix" or " PIX" falls to "99"; callers pass the kind trimmed
    // and in upper case.
    return codigos.value(tipoCobranca, QStringLiteral("99"));
}

QString NomeMesNFe(int mes)
{
    static const QStringList meses = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    // The list starts at 0, so month 1 reads "Janeiro" at index 0. QList::value returns an empty
    // string outside the list, which covers 0 and 13.
    return meses.value(mes - 1);
}
