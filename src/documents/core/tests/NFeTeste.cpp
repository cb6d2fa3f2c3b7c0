/*
 * Builds sample fiscal documents for other tests: a complete NF-e with a chosen number of items,
 * plain or signed, and a receipt answer with a chosen number of protocols. The NF-e is assembled
 * as a node tree by a writer class, which moves every finished element into its parent and finally
 * gives the root to its document. The two NF-e functions create such a writer, call GerarXml and
 * only then use the document. The receipt answer is joined as plain text. Dates, parties and
 * prices are fixed, so equal arguments build the same unsigned text.
 */
#include "NFeTeste.h"

#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlWriter.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

class TNFeTesteWriter : public TFisXmlWriter
{
public:
    // Keeps its own copy of the text, so the writer does not depend on the caller's string.
    TNFeTesteWriter(int itens, const QString &infCpl) : itens_(itens), infCpl_(infCpl) {}

    bool GerarXml() override
    {
        // The offset is given in seconds, -3 * 3600 being -03:00. This moment must stay equal to
        // the dhEmi text written below.
        const QDateTime emissao(QDate(2024, 12, 10), QTime(10, 0), QTimeZone(-3 * 3600));
        // State, CNPJ, series, number and model are repeated as literals in ide and emit. Changing
        // one here means changing it there too, or the key no longer matches the document.
        const QString chave =
            MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, emissao, 1, 1, 12345678, 55);
        auto raiz = CreateElement(QStringLiteral("NFe"),
                                  QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        auto inf = CreateElement(QStringLiteral("infNFe"));
        inf->PutAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        // The attribute is the 44-digit key with NFe in front, and the signature of infNFe refers
        // to the element by it.
        inf->PutAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + chave);

        // cNF and cDV are cut from the key, so they cannot drift from it. State, year and month,
        // CNPJ, model, series, number and emission type take 2 + 4 + 14 + 2 + 3 + 9 + 1 = 35
        // digits, so cNF starts at position 35 and the last digit is cDV.
        auto ide = Grupo(QStringLiteral("ide"), {{"cUF", "35"},
                                                 {"cNF", chave.mid(35, 8)},
                                                 {"natOp", "VENDA DE MERCADORIA"},
                                                 {"mod", "55"},
                                                 {"serie", "1"},
                                                 {"nNF", "1"},
                                                 {"dhEmi", "2024-12-10T10:00:00-03:00"},
                                                 {"tpNF", "1"},
                                                 {"idDest", "1"},
                                                 {"cMunFG", "3550308"},
                                                 {"tpImp", "1"},
                                                 {"tpEmis", "1"},
                                                 {"cDV", chave.right(1)},
                                                 {"tpAmb", "2"},
                                                 {"finNFe", "1"},
                                                 {"indFinal", "0"},
                                                 {"indPres", "1"},
                                                 {"procEmi", "0"},
                                                 {"verProc", "Orvalek 1.0"}});
        // The parent takes ownership and ide is null afterwards. Children are written in the order
        // they are attached, and the NF-e schema prescribes that order, so these calls cannot be
        // swapped freely.
        inf->AttachChild(std::move(ide));

        auto emitente = CreateElement(QStringLiteral("emit"));
        // The fields are added in two calls because the address has to sit between xNome and IE.
        Campos(*emitente, {{"CNPJ", "12345678000195"}, {"xNome", "EMPRESA TESTE LTDA"}});
        emitente->AttachChild(Endereco(QStringLiteral("enderEmit"), "RUA DE TESTE", "100"));
        Campos(*emitente, {{"IE", "111111111119"}, {"CRT", "3"}});
        inf->AttachChild(std::move(emitente));

        auto dest = CreateElement(QStringLiteral("dest"));
        Campos(*dest, {{"CNPJ", "11222333000181"},
                       {"xNome", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"}});
        dest->AttachChild(Endereco(QStringLiteral("enderDest"), "AVENIDA CLIENTE", "200"));
        // Added after the address for the same reason of order.
        Campos(*dest, {{"indIEDest", "9"}});
        inf->AttachChild(std::move(dest));

        // Item numbers start at 1. With itens_ at 0 the loop adds no det, and the totals below
        // come out as 0.00.
        for (int i = 1; i <= itens_; ++i) {
            auto det = CreateElement(QStringLiteral("det"));
            det->PutAttribute(QStringLiteral("nItem"), QString::number(i));
            // The code is padded to six digits, so item 1 gets 000001. The amounts are tied
            // together: 2.0000 units at 10.50 give the 21.00 used as the base of the taxes below.
            det->AttachChild(Grupo(QStringLiteral("prod"),
                                   {{"cProd", QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'))},
                                    {"cEAN", "SEM GTIN"},
                                    {"xProd", QStringLiteral("PRODUTO DE TESTE %1").arg(i)},
                                    {"NCM", "22021000"},
                                    {"CFOP", "5102"},
                                    {"uCom", "UN"},
                                    {"qCom", "2.0000"},
                                    {"vUnCom", "10.5000000000"},
                                    {"vProd", "21.00"},
                                    {"cEANTrib", "SEM GTIN"},
                                    {"uTrib", "UN"},
                                    {"qTrib", "2.0000"},
                                    {"vUnTrib", "10.5000000000"},
                                    {"indTot", "1"}}));
            auto imposto = CreateElement(QStringLiteral("imposto"));
            auto icms = CreateElement(QStringLiteral("ICMS"));
            // 18% of 21.00 is 3.78.
            icms->AttachChild(Grupo(QStringLiteral("ICMS00"), {{"orig", "0"},
                                                               {"CST", "00"},
                                                               {"modBC", "3"},
                                                               {"vBC", "21.00"},
                                                               {"pICMS", "18.0000"},
                                                               {"vICMS", "3.78"}}));
            imposto->AttachChild(std::move(icms));
            auto pis = CreateElement(QStringLiteral("PIS"));
            // 1.65% of 21.00 is 0.3465, written as 0.35.
            pis->AttachChild(
                Grupo(QStringLiteral("PISAliq"),
                      {{"CST", "01"}, {"vBC", "21.00"}, {"pPIS", "1.6500"}, {"vPIS", "0.35"}}));
            imposto->AttachChild(std::move(pis));
            auto cofins = CreateElement(QStringLiteral("COFINS"));
            // 7.6% of 21.00 is 1.596, written as 1.60.
            cofins->AttachChild(Grupo(
                QStringLiteral("COFINSAliq"),
                {{"CST", "01"}, {"vBC", "21.00"}, {"pCOFINS", "7.6000"}, {"vCOFINS", "1.60"}}));
            imposto->AttachChild(std::move(cofins));
            det->AttachChild(std::move(imposto));
            inf->AttachChild(std::move(det));
        }

        // Multiplies the already rounded amount of one item, so a total equals the sum of the item
        // lines. For three items PIS gives 3 * 0.35 = 1.05, whereas 1.65% of 63.00 would give
        // 1.04.
        auto valor = [&](double unitario) { return QString::number(unitario * itens_, 'f', 2); };
        auto total = CreateElement(QStringLiteral("total"));
        // The amounts passed to valor repeat those of the item loop and must change with them.
        // Freight, discounts and the other extras are zero, so vNF equals vProd.
        total->AttachChild(Grupo(QStringLiteral("ICMSTot"), {{"vBC", valor(21.0)},
                                                             {"vICMS", valor(3.78)},
                                                             {"vICMSDeson", "0.00"},
                                                             {"vFCP", "0.00"},
                                                             {"vBCST", "0.00"},
                                                             {"vST", "0.00"},
                                                             {"vFCPST", "0.00"},
                                                             {"vFCPSTRet", "0.00"},
                                                             {"vProd", valor(21.0)},
                                                             {"vFrete", "0.00"},
                                                             {"vSeg", "0.00"},
                                                             {"vDesc", "0.00"},
                                                             {"vII", "0.00"},
                                                             {"vIPI", "0.00"},
                                                             {"vIPIDevol", "0.00"},
                                                             {"vPIS", valor(0.35)},
                                                             {"vCOFINS", valor(1.60)},
                                                             {"vOutro", "0.00"},
                                                             {"vNF", valor(21.0)}}));
        inf->AttachChild(std::move(total));
        inf->AttachChild(Grupo(QStringLiteral("transp"), {{"modFrete", "9"}}));
        auto pag = CreateElement(QStringLiteral("pag"));
        // The payment covers exactly vNF, 21.00 for each item.
        pag->AttachChild(Grupo(QStringLiteral("detPag"), {{"tPag", "01"}, {"vPag", valor(21.0)}}));
        inf->AttachChild(std::move(pag));
        auto infAdic = CreateElement(QStringLiteral("infAdic"));
        infAdic->AttachChild(AddNode(TTipoCampoXml::ctTexto, QStringLiteral("Z03"),
                                     QStringLiteral("infCpl"), 1, 5000, 1, Variant(infCpl_),
                                     QString(), false));
        inf->AttachChild(std::move(infAdic));

        // Done last, once inf has all its children, because the move leaves the local pointer
        // null.
        raiz->AttachChild(std::move(inf));
        Document().SetRoot(std::move(raiz));
        return true;
    }

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TFisXmlWriterOptions>();
    }

private:
    // Two constructors let one list mix literals, read as UTF-8, with computed QString values such
    // as the parts of the key.
    struct TCampo
    {
        const char *tag;
        QString valor;
        TCampo(const char *t, const char *v) : tag(t), valor(QString::fromUtf8(v)) {}
        TCampo(const char *t, const QString &v) : tag(t), valor(v) {}
    };

    // Appends the fields to pai in list order. All go in as text, so numbers and dates have to
    // arrive already formatted.
    void Campos(TFisXmlNode &pai, std::initializer_list<TCampo> campos)
    {
        for (const TCampo &c : campos)
            pai.AttachChild(AddNode(TTipoCampoXml::ctTexto, QString(), QString::fromLatin1(c.tag),
                                    1, 5000, 1, Variant(c.valor)));
    }

    // Returns an element that is not attached yet; the caller owns it and must move it into a
    // parent.
    std::unique_ptr<TFisXmlNode> Grupo(const QString &nome, std::initializer_list<TCampo> campos)
    {
        auto grupo = CreateElement(nome);
        Campos(*grupo, campos);
        return grupo;
    }

    // Issuer and recipient share everything but street and number. The city code is the same as
    // cMunFG in ide.
    std::unique_ptr<TFisXmlNode> Endereco(const QString &nome, const char *logradouro,
                                          const char *numero)
    {
        return Grupo(nome, {{"xLgr", logradouro},
                            {"nro", numero},
                            {"xBairro", "CENTRO"},
                            {"cMun", "3550308"},
                            {"xMun", "SAO PAULO"},
                            {"UF", "SP"},
                            {"CEP", "01001000"},
                            {"cPais", "1058"},
                            {"xPais", "BRASIL"}});
    }

    int itens_;
    QString infCpl_;
};

} // namespace

QString GerarNFeTeste(int itens, const QString &infCpl)
{
    // The document is filled by GerarXml, so saving before that call would not give the invoice.
    TNFeTesteWriter writer(itens, infCpl);
    writer.GerarXml();
    return writer.Document().SaveToString();
}

QString GerarAssinarNFeTeste(TDFeSSL &ssl, int itens, const QString &infCpl)
{
    TNFeTesteWriter writer(itens, infCpl);
    writer.GerarXml();
    // Signs the node tree directly instead of a saved text. The two names are the root element and
    // the element being signed.
    return ssl.AssinarXml(writer.Document(), "NFe", "infNFe");
}

QString RetornoReciboTeste(int protocolos)
{
    QString texto = QStringLiteral(
        "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec>"
        "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2024-05-06T10:11:12-03:00</dhRecbto>");
    // Sets aside about 420 characters per protocol to avoid repeated reallocation; a low estimate
    // would only cost a regrowth. Converting to qsizetype before multiplying keeps a large count
    // from overflowing int.
    texto.reserve(texto.size() + qsizetype(protocolos) * 420 + 20);
    // With protocolos at 0 the result is a receipt without any protNFe.
    for (int i = 1; i <= protocolos; ++i) {
        // Padded to the nine digits that the number occupies in the key: 1 becomes 000000001.
        const QString numero = QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0'));
        // The base does not fit in 32 bits, hence the LL suffix. Item 1 gets 135240000000001, used
        // for both the Id and nProt, so each protocol is distinct.
        const QString protocolo = QString::number(135240000000000LL + i);
        // The key is 25 fixed digits, the nine of the number and 10 fixed ones, 44 in all. Only
        // the number differs from one key to the next.
        texto += QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID") + protocolo +
                 QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                "<chNFe>3524051234567800019555001") +
                 numero +
                 QStringLiteral("1000000010</chNFe><dhRecbto>2024-05-06T10:11:12-03:00"
                                "</dhRecbto><nProt>") +
                 protocolo +
                 QStringLiteral("</nProt><digVal>bm90YSBkZSB0ZXN0ZSBhc3NpbmFkYT0=</digVal>"
                                "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                                "</infProt></protNFe>");
    }
    texto += QStringLiteral("</retConsReciNFe>");
    return texto;
}
