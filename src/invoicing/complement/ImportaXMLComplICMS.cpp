/*
 * Takes a supplier's NF-e file onto an entry complement in two passes over one parsed note. LeXML
 * refills the component's note list and checks emitter, recipient and products; InsereNotaXML then
 * walks the same note again, turns each line into a TLinhaXMLComplICMS and merges lines and header
 * into the complement. The note list is the link between them, so InsereNotaXML depends on a LeXML
 * that returned true. Checks report by raising, except for unknown products, which are logged and
 * give false; ImportaXML turns the exceptions into log lines.
 */
#include "invoicing/complement/ImportaXMLComplICMS.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

namespace {

double Valor(const Currency &c)
{
    return c.ToDouble();
}

// A supplier of Simples Nacional (MEI included) writes CSOSN instead of the ICMS CST.
bool SimplesNacional(const TNFe &nfe)
{
    // CRT 2, Simples Nacional above the revenue sublimit, is left out because such an issuer
    // writes the ordinary CST.
    return nfe.emit.CRT == TCRT::crt1 || nfe.emit.CRT == TCRT::crt4;
}

// A date-time of the file as its wall-clock time; the model's "not set" value stays invalid.
QDateTime DataHoraDoArquivo(const QDateTime &dh)
{
    // The date 30/12/1899 is the zero of the Delphi date type, so it and anything earlier count as
    // not informed.
    if (!dh.isValid() || dh == DataHoraNaoInformada() || dh.date() <= QDate(1899, 12, 30))
        return QDateTime();
    // Rebuilding from date and time drops the offset: 10:00-03:00 stays 10:00 whatever the
    // workstation's time zone.
    return QDateTime(dh.date(), dh.time());
}

QString Tracos()
{
    return RepeteCaractere(QLatin1Char('-'), 33);
}

QString Coluna(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

} // namespace

void VerificaImportacaoXMLComplICMS(const TDadosComplICMS &d)
{
    if (d.Parceiro <= 0)
        throw Exception(QStringLiteral(
            "Selecione o Fornecedor da Nota fiscal Base antes de importar o arquivo XML."));
    if (d.NotaBase <= 0)
        throw Exception(
            QStringLiteral("Selecione a Nota fiscal Base antes de importar o arquivo XML."));
    if (d.Operacao <= 0)
        throw Exception(
            QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."));
    // A null status becomes empty text, and the trim makes a padded "G " count as "G".
    const QString status =
        RetornaValorSQL(QStringLiteral("select coalesce(opnfsta,'') from opnf where opnfcod = :0"),
                        d.Operacao)
            .AsString()
            .trimmed();
    if (status == QLatin1String("G"))
        throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação for "
                                       "\"Contábil\" ou \"Gerencial Contábil\"."));
}

// Component, header and items are held by reference, so they must outlive this object;
// InsereNotaXML writes through them.
TImportaXMLComplICMS::TImportaXMLComplICMS(TFisNFe &fisNFe, TDadosComplICMS &dados,
                                           std::vector<TItemComplICMS> &itens,
                                           TLogImportacaoXML log)
    : fisNFe_(fisNFe), dados_(dados), itens_(itens), log_(std::move(log))
{
}

void TImportaXMLComplICMS::Log(const QString &texto, int cor) const
{
    // The log is optional: calling an empty std::function would throw.
    if (log_)
        log_(texto, cor);
}

bool TImportaXMLComplICMS::ImportaXML(const QString &arquivo)
{
    try {
        // False here means unknown products, which ValidaProdutosXML has already logged one by
        // one.
        if (!LeXML(arquivo))
            return false;
        InsereNotaXML();
        return true;
    } catch (const Exception &e) {
        Log(e.Message(), CorLogVermelho);
    } catch (const std::exception &e) {
        Log(QString::fromLocal8Bit(e.what()), CorLogVermelho);
    }
    return false;
}

bool TImportaXMLComplICMS::LeXML(const QString &arquivo)
{
    TNotasFiscais &notas = fisNFe_.NotasFiscais();
    // Both passes read Items(0), so a note left from an earlier file must be gone before loading.
    notas.Clear();
    // The whole file through the safe parse first: the note list reads only the note's own
    // element and would never see a DOCTYPE standing before it.
    {
        // The inner block closes the file before LoadFromFile opens it again by name.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
        // The parsed result is dropped; the call matters only for the exception that stops a
        // refused document.
        ParseXml(f.readAll());
    }
    if (!notas.LoadFromFile(arquivo, false) || notas.Count() == 0)
        throw Exception(QStringLiteral("Arquivo XML desconhecido"));
    const TNFe &nfe = notas.Items(0)->NFe();
    // The emitter's party code is kept because ValidaProdutosXML looks up the supplier's product
    // codes under it.
    fornecedor_ = ValidaEmitenteXML(nfe.emit.CNPJCPF, nfe.emit.xNome, nfe.ide.nNF,
                                    QString::number(nfe.ide.serie));
    ValidaDestinatarioXML(nfe.dest.CNPJCPF, nfe.dest.xNome, dados_.Empresa);
    Log(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) + QLatin1Char('-') +
            nfe.ide.dhEmi.date().toString(QStringLiteral("dd/MM/yyyy")),
        CorLogPreto);
    return ValidaProdutosXML(nfe);
}

bool TImportaXMLComplICMS::ValidaProdutosXML(const TNFe &nfe)
{
    Log(QStringLiteral("Validando Produtos"), CorLogPreto);
    bool todos = true;
    // The loop goes on after a miss, so one run logs all the unknown products and not just the
    // first.
    for (const auto &det : nfe.det) {
        const QString codigo = det->prod.cProd.trimmed();
        const QString descricao = det->prod.xProd;
        const int produto =
            ProdutoXMLComplICMS(codigo, fornecedor_, dados_.Empresa, dados_.NotaBase).first;
        if (produto <= 0) {
            Log(QStringLiteral("NAO CADASTRADO - ") + Coluna(codigo, 8) + QStringLiteral(" - ") +
                    Coluna(descricao.left(55), 55),
                CorLogVermelho);
            Log(Tracos(), CorLogVermelho);
            todos = false;
            continue;
        }
        // Our own product name goes on a second row under the supplier's description, so the clerk
        // can compare the two.
        const QString prodes =
            RetornaValorSQL(QStringLiteral("select prodes from pro where procod = :0"), produto)
                .AsString();
        Log(Coluna(QStringLiteral("Ok"), 14) + QStringLiteral(" - ") + Coluna(codigo, 8) +
                QStringLiteral(" - ") + Coluna(descricao, 55),
            CorLogVerde);
        Log(Coluna(QStringLiteral("Orvalek"), 11) + QStringLiteral(" - ") +
                Coluna(QString::number(produto), 8) + QStringLiteral(" - ") + Coluna(prodes, 55),
            CorLogVerde);
        Log(Tracos(), CorLogVerde);
    }
    return todos;
}

void TImportaXMLComplICMS::InsereNotaXML()
{
    TNotasFiscais &notas = fisNFe_.NotasFiscais();
    if (notas.Count() == 0)
        throw Exception(QStringLiteral("Arquivo XML desconhecido"));
    const TNFe &nfe = notas.Items(0)->NFe();
    Log(QStringLiteral("+---------------------------+"), CorLogPreto);
    Log(QStringLiteral("Inserindo nota"), CorLogPreto);

    // On copies: a failure half way leaves the complement as it was.
    std::vector<TLinhaXMLComplICMS> linhas;
    for (const auto &det : nfe.det) {
        const fisnfe::TICMS &icms = det->imposto.ICMS;
        TLinhaXMLComplICMS l;
        l.CodigoFornecedor = det->prod.cProd.trimmed();
        // Looked up again because the check kept only a yes or no; this time the packaging is
        // needed too.
        const auto [produto, embalagem] = ProdutoXMLComplICMS(l.CodigoFornecedor, dados_.Parceiro,
                                                              dados_.Empresa, dados_.NotaBase);
        l.Produto = produto;
        l.Embalagem = embalagem;
        l.CST = CSTIcmsToStr(icms.CST);
        // Text that is not a number, such as an empty CSOSN, becomes 0.
        l.CSOSN = CSOSNIcmsToStr(icms.CSOSN).toInt();
        l.vProd = Valor(det->prod.vProd);
        l.pRedBC = Valor(icms.pRedBC);
        l.pRedBCST = Valor(icms.pRedBCST);
        l.pICMS = Valor(icms.pICMS);
        l.vBC = Valor(icms.vBC);
        l.vICMS = Valor(icms.vICMS);
        l.pICMSST = Valor(icms.pICMSST);
        l.vBCST = Valor(icms.vBCST);
        l.vICMSST = Valor(icms.vICMSST);
        l.pCredSN = Valor(icms.pCredSN);
        l.vCredICMSSN = Valor(icms.vCredICMSSN);
        l.pIPI = Valor(det->imposto.IPI.pIPI);
        l.vIPI = Valor(det->imposto.IPI.vIPI);
        linhas.push_back(l);
    }
    auto itens = itens_;
    ImportaItensXML(itens, linhas, SimplesNacional(nfe));
    auto dados = dados_;
    ImportaCabecalhoXML(nfe, dados);
    // Both moves come after the last call that can raise. If ImportaItensXML refuses the third
    // line, the taxes already added from the first two exist only in the discarded copy.
    itens_ = std::move(itens);
    dados_ = std::move(dados);
    Log(QStringLiteral("Leitura de XML finalizada"), CorLogVerde);
}

void TImportaXMLComplICMS::ImportaCabecalhoXML(const TNFe &nfe, TDadosComplICMS &d) const
{
    d.Numero = nfe.ide.nNF;
    d.Serie = QString::number(nfe.ide.serie);
    d.Emissao = DataHoraDoArquivo(nfe.ide.dhEmi);
    const QDateTime saida = DataHoraDoArquivo(nfe.ide.dhSaiEnt);
    // The exit date is optional in an NF-e; without it the complement leaves at its emission time.
    d.Saida = saida.isValid() ? saida : d.Emissao;
    d.NFe.insert(QStringLiteral("nfechave"), nfe.infNFe.Id);
    const TProcNFe &p = nfe.procNFe;
    // Without a protocol number none of the nfe_infprot fields is written; the access key above is
    // stored either way.
    if (!p.nProt.trimmed().isEmpty()) {
        const QDateTime recebimento = DataHoraDoArquivo(p.dhRecbto);
        d.NFe.insert(QStringLiteral("nfe_infprot_nprot"), p.nProt);
        // An unset receipt time is stored as null, not as an invalid date.
        d.NFe.insert(QStringLiteral("nfe_infprot_dhrecbto"),
                     recebimento.isValid() ? Variant(recebimento) : Variant::Null());
        d.NFe.insert(QStringLiteral("nfe_infprot_msg"), p.xMotivo);
        // The environment is stored as the NF-e's own code, 1 for production and 2 for
        // homologation.
        d.NFe.insert(QStringLiteral("nfe_infprot_tpamb"),
                     QString::fromLatin1(p.tpAmb == TFisTipoAmbiente::taProducao ? "1" : "2"));
        d.NFe.insert(QStringLiteral("nfe_infprot_veraplic"), p.verAplic);
        d.NFe.insert(QStringLiteral("nfe_infprot_digval"), p.digVal);
        d.NFe.insert(QStringLiteral("nfe_infprot_cstat"), QString::number(p.cStat));
    }
}
