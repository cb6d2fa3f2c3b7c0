// TFormNFImportacao: the items of an import invoice read from the import declaration's XML
// file. The cost model (TNotaFiscal) reads the file and computes each product's values and
// taxes; the screen turns it into the header amounts and one item per product of each addition.
#include "receiving/imports/FormNFImportacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/imports/ControlesDesligados.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/FormIncluiItemImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "receiving/imports/NotaFiscal.h"
#include "receiving/imports/PainelItemImportacao.h"
#include "receiving/imports/ServicoNFImportacao.h"

#include <QFileInfo>

#include <utility>
#include <vector>

using importacao::TNotaFiscal;

// The button is live only while an invoice is being inserted and has no items yet, the same three
// conditions tbImportarClick checks again before it acts. A null tbImportar is tolerated, so the
// method can be called when the button does not exist.
void TFormNFImportacao::HabilitaImportar()
{
    if (tbImportar)
        tbImportar->SetEnabled(dm_->QNF->Active() && Inserindo() && !TemItens());
}

// The header must already carry an operation and a supplier before a file may be chosen, since
// CarregaItensXML copies the supplier into each item. The checks leave by exception inside the
// lambda, which hands the text to MostrandoFalha, so nothing after a failed check runs.
void TFormNFImportacao::tbImportarClick(QObject *)
{
    if (!dm_->QNF->Active() || !Inserindo() || TemItens())
        return;
    MostrandoFalha([this] {
        if (CampoNF("nfopnfcod").AsInteger() <= 0)
            throw Exception(QStringLiteral(
                "Informe a operação de nota fiscal antes de importar o arquivo XML."));
        if (dm_->Opnf.Status == QLatin1String("G"))
            throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação "
                                           "for \"Contábil\" ou \"Gerencial Contábil\"."));
        if (CampoNF("nfparcod").AsInteger() <= 0)
            throw Exception(QStringLiteral(
                "Informe o Fornecedor da nota fiscal antes de importar o arquivo XML."));
        TOpenDialog dialogo(this);
        dialogo.Filter = QStringLiteral("XML|*.XML");
        dialogo.Title = QStringLiteral("Selecione o arquivo a importar");
        // Cancelling the dialog, or an empty name, ends the import with the invoice untouched.
        if (!dialogo.Execute() || dialogo.FileName.isEmpty())
            return;
        // Only the name without its folder is stored and compared, so the same name picked from
        // two different folders counts as one file.
        const QString nome = QFileInfo(dialogo.FileName).fileName();
        // The name is checked before the file is read, so a file already used is refused without
        // being loaded.
        VerificaArquivoXML(nome);
        TNotaFiscal nota(this);
        nota.CarregaArquivo(dialogo.FileName);
        CarregaItensXML(nota);
        // The header takes the file name only after the items are in. If CarregaItensXML throws,
        // neither this column nor ImportadaXML changes.
        CampoNF("nfarquivoxml").SetAsString(nome);
        ImportadaXML = true;
        // Evaluated again here because the items just added make TemItens part of the answer.
        HabilitaImportar();
        PageControl1->SetActivePageIndex(2);
        dm_->QNFI->First();
        if (DBGrid2->CanFocus())
            DBGrid2->SetFocus();
    });
}

// Throws when an invoice of the same company whose status is not 'EX' already carries this file
// name. A positive nfcod is what counts as found, and nfnum goes into the message.
void TFormNFImportacao::VerificaArquivoXML(const QString &nome)
{
    const Variant usada = RetornaValorSQL(
        QStringLiteral("select nfcod, nfnum from nf where nfempparcod = :0 and nfarquivoxml = :1 "
                       "and nfsta <> 'EX'"),
        VarArrayOf({CampoNF("nfempparcod").AsInteger(), nome}));
    if (usada[0].AsInteger() > 0)
        throw Exception(TServicoNFImportacao::MensagemArquivoUtilizado(nome, usada[1].AsString()));
}

namespace {

// One item of the file, every column it writes.
using TLinhaItem = std::vector<std::pair<const char *, Variant>>;

} // namespace

// Works in two phases: the rows are built in memory from the additions and their products, then
// appended to QNFI. The header amounts follow only when every row has been posted, so a failure in
// either phase leaves them as they were.
void TFormNFImportacao::CarregaItensXML(const TNotaFiscal &nota)
{
    // Every row is made first: a file that cannot become items adds none.
    const QDateTime agora = DataHoraServidor();
    const int fornecedor = CampoNF("nfparcod").AsInteger();
    std::vector<TLinhaItem> linhas;
    double outrasDespesas = 0;
    int seq = 0;
    for (int a = 0; a < nota.Adicoes.Count(); ++a) {
        const importacao::TAdicao &adicao = *nota.Adicoes.Items(a);
        bool ok = false;
        // Surrounding spaces and leading zeros are accepted, so " 001 " becomes 1. Empty or
        // non-numeric text throws, still before QNFI has been touched.
        const int numeroAdicao = adicao.NumeroAdicao.trimmed().toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("Número de adição inválido no arquivo XML: \"%1\".")
                                .arg(adicao.NumeroAdicao));
        for (int p = 0; p < adicao.Produtos.Count(); ++p) {
            const importacao::TProduto &pr = *adicao.Produtos.Items(p);
            // The item value is unit cost times quantity, not rounded here: 2.5 at a quantity of 4
            // gives 10. It also serves as the IPI base below.
            const double valor = pr.CustoUnitario * pr.Quantidade;
            outrasDespesas += pr.OutrasDespesas;
            // The sequence runs on across additions: two additions with 2 and 3 products yield
            // items 1 to 5. PIS and COFINS share one base, and the date columns take midnight
            // because only a date is known.
            linhas.push_back({
                {"nficadusuparcod", Sessao.CodigoUsuario},
                {"nfialtusuparcod", Sessao.CodigoUsuario},
                {"nficadhorario", agora},
                {"nfialthorario", agora},
                {"nfiseq", ++seq},
                {"prodes", pr.Descricao},
                {"nfiqtde", pr.Quantidade},
                {"nfivl", valor},
                {"nfivlunit", pr.CustoUnitario},
                {"nfivltabunit", pr.CustoUnitario},
                {"nfivldespnrat", 0.0},
                {"nfiforparcod", fornecedor},
                {"nfialiqicms", pr.ICMS.Aliquota},
                {"nfibcicms", pr.ICMS.Base},
                {"nfivlicms", pr.ICMS.Valor},
                {"nfibcipi", valor},
                {"nfialiqipi", pr.IPI.Aliquota},
                {"nfivlipi", pr.IPI.Valor},
                {"nfialiqpis", pr.PisCofins.AliquotaPis},
                {"nfibcpis", pr.PisCofins.Base},
                {"nfivlpis", pr.PisCofins.ValorPis},
                {"nfialiqcofins", pr.PisCofins.AliquotaCofins},
                {"nfibccofins", pr.PisCofins.Base},
                {"nfivlcofins", pr.PisCofins.ValorCofins},
                {"nfiimpaliqii", pr.ImpostoImportacao.Aliquota},
                {"nfiimpbcii", pr.ImpostoImportacao.Base},
                {"nfiimpvlii", pr.ImpostoImportacao.Valor},
                {"nfivlisento", 0.0},
                {"nfivloutros", 0.0},
                {"nfivloutrasdesp", pr.OutrasDespesas},
                {"nfiimpvlsiscomex", pr.ValorSiscomex},
                {"nfiimpdecimportnum", adicao.NumeroDI},
                {"nfiimpnumadicao", numeroAdicao},
                {"nfiimpdecimportdt", QDateTime(nota.DataRegistro, QTime(0, 0))},
                {"nfivloutrasdespforn",
                 importacao::OutrasDespesasFornecedor(pr.ICMS.Valor, pr.ICMS.Base,
                                                      pr.OutrasDespesas, valor, pr.IPI.Valor)},
            });
        }
    }

    TQuery *itens = dm_->QNFI;
    if (!itens->Active())
        entrada::AbreComParametros(itens, {0});
    int gravadas = 0;
    try {
        // This guard lives inside the try block, so it is already destroyed when the catch block
        // below removes rows.
        TControlesDesligados desligados(itens);
        for (const TLinhaItem &linha : linhas) {
            itens->Append();
            for (const auto &[coluna, valor] : linha)
                itens->FieldByName(QString::fromLatin1(coluna)).SetValue(valor);
            // The file brings no product or packaging code of ours, so these columns stay null
            // until AssociaProdutoItem fills them.
            for (const char *c : {"nfiprocod", "nfiuvecod", "nfiuvedes", "nfiuveun", "nfiuvemult"})
                itens->FieldByName(QString::fromLatin1(c)).Clear();
            itens->Post();
            // Counted after Post, so a row that fails while being posted is not among those to
            // delete.
            ++gravadas;
        }
    } catch (...) {
        // The rows already taken go again: the invoice stays as it was.
        if (itens->EmEdicao())
            itens->Cancel();
        // Deletes backwards from the last row, as many times as rows were posted: a failure on the
        // fourth item removes three. Bof stops the loop if the dataset runs out first.
        for (itens->Last(); gravadas > 0 && !itens->Bof(); --gravadas)
            itens->Delete();
        throw;
    }
    CampoNF("nfpesoliq").SetAsFloat(nota.PesoLiquido);
    CampoNF("nfpesobruto").SetAsFloat(nota.PesoBruto);
    CampoNF("nfvlipi").SetAsFloat(nota.ValorIPI);
    CampoNF("nfvlicms").SetAsFloat(nota.ValorICMS);
    CampoNF("nfbcicms").SetAsFloat(nota.BaseICMS);
    CampoNF("nfvlpro").SetAsFloat(nota.ValorProdutos);
    // Summed from the products, unlike the totals above that come ready from the model, and
    // rounded to cents only once at the end: 10.10 plus 5.234 becomes 15.33.
    CampoNF("nfvloutrasdesp").SetAsFloat(RoundTo(outrasDespesas, -2));
    RecalculaValorNota();
    PainelItens->RecalculaTotais();
}

// Ties the current row of QNFI to a registered product and completes it with what the dialog
// collects. Nothing is written until the dialog is confirmed and the product and packaging have
// been found.
void TFormNFImportacao::AssociaProdutoItem()
{
    if (!Editando())
        return;
    const int fornecedor = CampoNF("nfparcod").AsInteger();
    if (fornecedor <= 0)
        throw Exception(QStringLiteral("Selecione o Fornecedor"));
    using namespace importacao;
    TDonoNFImportacao dono(*dm_);
    TFormNFImportacaoIncluiItem dialogo(dono, this);
    dialogo.PropoeUltimaDeclaracao();
    dialogo.ShowModal();
    if (!dialogo.Confirmado)
        return;
    // An empty result means the typed product and packaging gave no match. It is refused before
    // the row enters edit mode.
    const std::optional<TInfoProduto> info = RetornaInfoProduto(
        CodigoDigitado(dialogo.EditProCod->Text()), CodigoDigitado(dialogo.EditUveCod->Text()),
        CampoNF("nfempparcod").AsInteger(), fornecedor);
    if (!info)
        throw Exception(QStringLiteral("Informe a embalagem do produto."));
    TQuery *itens = dm_->QNFI;
    const auto campo = [itens](const char *nome) -> TField & {
        return itens->FieldByName(QString::fromLatin1(nome));
    };
    const QString uf = dialogo.cbDIUF->Text();
    // Text that is not a real date in this format, such as 31/02/2024, gives an invalid QDate. The
    // column then keeps its present value, as the test further down shows.
    const QDate desembaraco =
        QDate::fromString(dialogo.EditDIDtDesemb->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Read before Edit, so an exception here cannot leave the row in edit mode.
    const TCreditosItem credito = CreditosItem(info->Codigo, CampoNF("nfempparcod").AsInteger());
    itens->Edit();
    try {
        campo("nfiprocod").SetAsInteger(info->Codigo);
        campo("prodes").SetAsString(info->Descricao);
        campo("proref").SetAsString(info->Referencia);
        campo("nfiuvecod").SetAsInteger(info->Embalagem);
        campo("nfiuvedes").SetAsString(info->DescricaoEmbalagem);
        campo("nfiuveun").SetAsString(info->Unidade);
        campo("nfiuvemult").SetAsFloat(ExtraiValor(dialogo.EditMult->Text()));
        campo("nficstcod").SetAsString(dialogo.EditCST->Text().trimmed());
        campo("nficfopcod").SetAsInteger(CodigoDigitado(dialogo.EditCFOP->Text()));
        campo("nficstipicod").SetAsString(dialogo.EditCSTIPI->Text().trimmed());
        campo("nficstpiscofinscod").SetAsString(dialogo.EditCSTPisCofins->Text().trimmed());
        campo("nfiimpcodexportador").SetAsString(dialogo.EditDICodExport->Text().trimmed());
        campo("nfiimpufdesembaraco").SetAsString(uf);
        campo("nfiimplocaldesembaraco").SetAsString(dialogo.EditDILocal->Text().trimmed());
        if (desembaraco.isValid())
            campo("nfiimpdtdesembaraco").SetAsDateTime(QDateTime(desembaraco, QTime(0, 0)));
        campo("nfiaprovcredicms").SetAsString(credito.ICMS);
        campo("nfiaprovcredipi").SetAsString(credito.IPI);
        campo("nfiaprovcredpiscofins").SetAsString(credito.PisCofins);
        itens->Post();
    } catch (...) {
        // Drops all the column changes together, then passes the error on.
        itens->Cancel();
        throw;
    }
    // Reached only after a successful Post, so a failed association does not become the proposal
    // for the next item.
    dialogo.GuardaUltimaDeclaracao();
}
