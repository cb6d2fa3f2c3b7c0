#include "sales/FormPV.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "sales/RegrasCabecalhoPV.h"

#include <memory>

// "Importar Proposta": one of the client's approved import proposals that no live order names
// becomes the order's proposal; its observation goes to the invoice observation, the company's
// standard text to the order's, and each item is added through the item line as if typed (the
// order's current price, every check of a line).

namespace {

// The proposal's items: one per item, in the product's first sale packaging of type "P" (by
// code), for the products with a stock row in the order's company.
const QString SQLItensProposta = QStringLiteral(
    "select picod,piiprocod,piiqtde,piivl,uvecod, \n"
    "coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-coalesce(estqtdediverg,0)"
    "-coalesce(estqtdepend,0)),0)/coalesce(nullif(uvemult,0),1) as estqtdedisp,\n"
    "picadusuparcod,piobs,appsigla,picliparcod\n"
    "from pi\n"
    "     join pii on picod = piipicod\n"
    "     join est on estprocod = piiprocod and estempparcod = piipiempparcod\n"
    "     left join app on estappcod = appcod\n"
    "     join uve on uveprocod   = piiprocod and uvetipo     = 'P' and uvecod = (select "
    "min(p.uvecod) from uve_base p where p.uveprocod = piiprocod and p.uvetipo = 'P')\n"
    "where picod =:0 and\n"
    "      piempparcod = :1 and\n"
    "      pista = 'AA'\n"
    "order by piiseq, piiprocod, piiuvecod");

} // namespace

void TFormPV::tbImportarPropostaClick(QObject *)
{
    if (!Editando())
        return;
    // What the import changes outside the order's dataset, given back when it stops.
    const QString obsNF = MemoObsNF->Text();
    const QString obsPed = MemoObsPed->Text();
    const int livro = LivroPreco;
    const QString livroTexto = EditFixoLivro->Text();
    TField &proposta = QueryPV->FieldByName(QStringLiteral("pvpropcod"));
    const int empresa = EmpresaPedidoTela();
    try {
        // 1. Seller and client.
        proposta.Clear();
        Validar::CampoPreenchidoMaiorQueZero(QueryPV->FieldByName(QStringLiteral("pvrcaparcod")),
                                             QStringLiteral("Informe o Vendedor (RCA)."));
        Validar::CampoPreenchidoMaiorQueZero(QueryPV->FieldByName(QStringLiteral("pvcliparcod")),
                                             QStringLiteral("Informe o Cliente."));
        // 2. The client's approved proposals that no live order names (the lookup table's
        // listing, the order's client written as a number).
        auto EditPropCod = std::make_unique<TEdit>(this);
        EditPropCod->SetName(QStringLiteral("EditPropCod"));
        EditPropCod->setVisible(false);
        QString sql;
        MontarSQLLookup(EditPropCod.get(), 2, sql);
        MostraListagemSemDataSource({EditPropCod.get()}, false, true, false, sql, {});
        const int codigo = StrToIntDef(EditPropCod->Text().trimmed(), 0);
        if (codigo <= 0)
            Abort();
        // 3.
        proposta.SetAsInteger(codigo);
        // 4. The items.
        auto itens = AbreConsultaSQL(SQLItensProposta, VarArrayOf({codigo, empresa}));
        if (!itens->IsEmpty()) {
            // 5.1 The observations.
            MemoObsNF->SetText(itens->FieldByName(QStringLiteral("piobs")).AsString());
            MemoObsPed->SetText(
                RetornaValorSQL(QStringLiteral("select coalesce(confpvobsprop,'') from conf where "
                                               "confempparcod = :0"),
                                empresa)
                    .AsString());
            // 5.2 The proposal's client, its book and the book's state.
            const int cliente = itens->FieldByName(QStringLiteral("picliparcod")).AsInteger();
            QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(cliente);
            LivroPreco = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                         VarArrayOf({cliente, empresa}))
                             .AsInteger();
            if (LivroPreco <= 0)
                throw Exception(QStringLiteral(
                    "Nenhum livro de preço definido para esse cliente e para essa empresa."));
            const QString recusa = RecusaUFLivro(cliente, LivroPreco);
            if (!recusa.isEmpty())
                throw Exception(recusa);
            EditFixoLivro->SetText(
                RetornaValorSQL(QStringLiteral("select lpcod||'-'||lpdes from lp where lpcod =:0"),
                                LivroPreco)
                    .AsString());
            // The order names its proposal before any item is written: the write locks the
            // proposal and refuses one that another live order took meanwhile.
            GravarCabecalhoPedido();
            // 5.3 Each item through the item line.
            for (itens->First(); !itens->Eof(); itens->Next()) {
                PageControl1->SetActivePage(tsItens);
                LimparLinhaItem();
                bbPro->SetCaption(QStringLiteral("Pro."));
                EditProCod->SetText(itens->FieldByName(QStringLiteral("piiprocod")).AsString());
                EditUVECod->SetText(itens->FieldByName(QStringLiteral("uvecod")).AsString());
                EditQtde->SetText(FormatFloat(
                    QStringLiteral("#,##0"),
                    double(Round(itens->FieldByName(QStringLiteral("piiqtde")).AsFloat()))));
                // The packaging's description and unit, as leaving a typed code fills them.
                if (!BuscarProduto())
                    continue;
                CarregarDadosProduto();
                // A line the item line refused (no price, no tax rule) showed its message.
                if (EditProCod->Text().isEmpty() || EditVlVenda->Text().isEmpty())
                    continue;
                if (EditPercDescAplicado->CanFocus())
                    EditPercDescAplicado->SetFocus();
                IncluirItem();
            }
            LimparLinhaItem();
        }
    } catch (const Exception &e) {
        // 6. Anything else stops the import: its message, and the order's unwritten header
        // changes are cancelled (the order stays as it was last written).
        const QString mensagem = dynamic_cast<const EAbort *>(&e) ? QString() : TextoExcecao(e);
        if (!mensagem.isEmpty())
            MostraMensagem(mensagem, MENS_ADVERTENCIA);
        if (QueryPV->State() == dsEdit || QueryPV->State() == dsInsert)
            QueryPV->Cancel();
        if (QueryPV->UpdatesPending())
            QueryPV->CancelUpdates();
        MemoObsNF->SetText(obsNF);
        MemoObsPed->SetText(obsPed);
        LivroPreco = livro;
        EditFixoLivro->SetText(livroTexto);
        AtualizarEstado();
    }
}
