// The service-note screen as a user works it: a note typed and saved, the entry line's and the
// save's refusals, and the instalments generated over the note's total.
#include "invoicing/service_notes/FormPVServ.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "NotaServicoTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "sales/FormExc.h"
#include "sales/GradeParcelasNegociadas.h"

using namespace faturamento_teste;

namespace {

class FormPVServTest : public TelaFaturamentoTest
{
protected:
    // Typed on the control's page, brought forward first.
    static void Digita(QWidget *controle, const QString &texto)
    {
        MostraPaginasDe(controle);
        TelaFaturamentoTest::Digita(controle, texto);
    }

    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        PreparaCadastrosServico(Cliente);
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (:0, "
                                  "'CARTEIRA SERVICOS', 'DH') on conflict do nothing"),
                   Carteira);
    }

    TFormPVServ &AbreTela() { return Abre(QStringLiteral("formpvserv"), FormPVServ); }

    static void Enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

    // Client, operation, cost centre and account of a new note.
    void Cabecalho(TFormPVServ &t)
    {
        Clica(t.tbNovo);
        Digita(t.EditCliCod, QString::number(Cliente));
        Digita(t.EditOpnfCod, QString::number(Saida));
        Digita(t.EditCentroCustoCod, QString::number(CentroCusto));
        Digita(t.EditContaCod, QString::number(Conta));
        t.EditServCod->setFocus();
    }

    // A service on the entry line: its total proposed from the price when `valor` is empty.
    void Servico(TFormPVServ &t, int servico, const QString &qtde, const QString &valor = {})
    {
        Digita(t.EditServCod, QString::number(servico));
        Digita(t.EditQtde, qtde);
        if (!valor.isEmpty())
            Digita(t.EditValor, valor);
        else
            t.EditValor->setFocus();
        Enter(t.EditValor);
    }

    void Parcelas(TFormPVServ &t, int quantidade)
    {
        Digita(t.EditNumParc, QString::number(quantidade));
        Digita(t.EditCobCod, QString::number(Carteira));
        Digita(t.EditIntervalo, QStringLiteral("30"));
        Digita(t.EditDtVenc, QStringLiteral("10/01/2027"));
        Enter(t.EditDtVenc);
    }
};

TEST_F(FormPVServTest, UsuarioDigitaNotaDeDoisServicosEmTresParcelasEGrava)
{
    TFormPVServ &t = AbreTela();
    Cabecalho(t);
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(t.EditOpnfDes->Text(), QStringLiteral("SERVICO PRESTADO"));
    Servico(t, ServicoA, QStringLiteral("1")); // 60,00 from the price
    Servico(t, ServicoB, QStringLiteral("2"), QStringLiteral("40,00"));
    EXPECT_EQ(t.QServi->RecordCount(), 2);
    EXPECT_EQ(t.DBEditValor->Text(), QStringLiteral("100,00"));
    Parcelas(t, 3);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 3);
    EXPECT_EQ(t.lbTotal->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(t.lbDiferenca->Caption(), QStringLiteral("0,00"));
    Digita(t.MemoObs, QStringLiteral("SERVICO NO CLIENTE"));
    MostraPaginasDe(t.DBGridServPlpg); // "Nota" with its instalments
    Grava(t, QStringLiteral("FormPVServ.png"));
    MostraPaginasDe(t.DBGridServi);
    Grava(t, QStringLiteral("FormPVServItens.png"));

    dialogs.AnswerForm("TFormMens", [](TForm &m) {
        EXPECT_TRUE(m.DialogText().contains(QStringLiteral("gravada")))
            << m.DialogText().toStdString();
        return mrOk;
    });
    Clica(t.tbGravar);
    const int codigo = t.EditCodigo->Text().toInt();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(t.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(codigo));
    EXPECT_EQ(Texto(QStringLiteral("select servsta || '|' || servcliparcod || '|' || servopnfcod "
                                   "|| '|' || servvltotal || '|' || servobs from serv where "
                                   "servcod = :0"),
                    codigo),
              QStringLiteral("AA|%1|%2|100.00|SERVICO NO CLIENTE").arg(Cliente).arg(Saida));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv where servcod = :0 and servdtlanc "
                                     "= current_date and servdtemi = current_date"),
                      codigo),
              1);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(serviproservcod || ':' || serviqtde || ':' "
                                   "|| servivltotal, ',' order by serviproservcod) from servi "
                                   "where serviservcod = :0"),
                    codigo),
              QStringLiteral("%1:1:60,%2:2:40").arg(ServicoA).arg(ServicoB));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(servplpgparc || ':' || servplpgv || ':' || "
                                   "servplpgtccod, ',' order by servplpgparc) from servplpg "
                                   "where servplpgpvcod = :0"),
                    codigo),
              QStringLiteral("1:33.34:%1,2:33.33:%1,3:33.33:%1").arg(Carteira));
    // saved: the note is shown again from the database and no longer edited
    EXPECT_EQ(t.QServi->RecordCount(), 2);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 3);
    EXPECT_FALSE(t.tbGravar->Enabled());
}

// The note's instalments on the grid the order screen shares: a value typed spreads the rest
// over the later ones (none when nothing is left, the difference negative); a deleted one
// splits the total again over the rest, numbered from 1; an empty interval is 30 days.
TEST_F(FormPVServTest, ParcelasRedistribuidasEExcluidas)
{
    TFormPVServ &t = AbreTela();
    Cabecalho(t);
    // a line left half typed is dropped on leaving the services
    Digita(t.EditServCod, QString::number(ServicoB));
    Digita(t.EditQtde, QStringLiteral("3"));
    t.EditDtEmi->setFocus();
    EXPECT_EQ(t.EditServCod->Text() + t.EditQtde->Text() + t.EditValor->Text(), QString());
    Servico(t, ServicoA, QStringLiteral("1"), QStringLiteral("100,00"));
    // the generator's fields left half typed are cleared
    Digita(t.EditNumParc, QStringLiteral("4"));
    t.EditDtEmi->setFocus();
    EXPECT_EQ(t.EditNumParc->Text(), QString());
    Digita(t.EditNumParc, QStringLiteral("3"));
    Digita(t.EditCobCod, QString::number(Carteira));
    Digita(t.EditIntervalo, QString());
    Digita(t.EditDtVenc, QStringLiteral("10/01/2027"));
    Enter(t.EditDtVenc);
    auto parcelas = [&t] {
        QStringList linhas;
        TQuery &q = *t.QServPlpg;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("servplpgparc")).AsString() + u' ' +
                          FormatFloat(QStringLiteral("0.00"),
                                      q.FieldByName(QStringLiteral("servplpgv")).AsFloat()) +
                          u' ' +
                          DateToStr(q.FieldByName(QStringLiteral("servplpgdtvenc")).AsDate());
        return linhas.join(QStringLiteral(" | ")) + QStringLiteral(" = ") + t.lbTotal->Caption() +
               u' ' + t.lbDiferenca->Caption();
    };
    auto valor = [&t](int parcela, double v) {
        ASSERT_TRUE(t.QServPlpg->Locate(QStringLiteral("servplpgparc"), parcela));
        t.QServPlpg->Edit();
        t.QServPlpg->FieldByName(QStringLiteral("servplpgv")).SetAsFloat(v);
        t.QServPlpg->Post();
    };
    EXPECT_EQ(parcelas(), QStringLiteral("1 33,34 10/01/2027 | 2 33,33 09/02/2027 | 3 33,33 "
                                         "11/03/2027 = 100,00 0,00"));
    valor(1, 50);
    EXPECT_EQ(parcelas(), QStringLiteral("1 50,00 10/01/2027 | 2 25,00 09/02/2027 | 3 25,00 "
                                         "11/03/2027 = 100,00 0,00"));
    valor(1, 120);
    EXPECT_EQ(parcelas(), QStringLiteral("1 120,00 10/01/2027 | 2 25,00 09/02/2027 | 3 25,00 "
                                         "11/03/2027 = 170,00 -70,00"));
    ASSERT_TRUE(t.QServPlpg->Locate(QStringLiteral("servplpgparc"), 2));
    Responde(QStringLiteral("Tem certeza que deseja excluir essa parcela?"), mrYes);
    t.GradeParcelas->CliqueCelula(t.DBGridServPlpg->Columns()[5]);
    EXPECT_EQ(parcelas(), QStringLiteral("1 50,00 10/01/2027 | 2 50,00 11/03/2027 = 100,00 0,00"));
}

TEST_F(FormPVServTest, RecusasDaDigitacaoEDaGravacaoNadaGravam)
{
    TFormPVServ &t = AbreTela();
    Cabecalho(t);

    // the same service twice: altered, never a second line
    Servico(t, ServicoA, QStringLiteral("1"));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    Servico(t, ServicoA, QStringLiteral("1"), QStringLiteral("10,00"));
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    EXPECT_EQ(t.DBEditValor->Text(), QStringLiteral("10,00"));

    // the save's checks in their order, the first one the user meets
    Responde(QStringLiteral("Um Pedido deve ter ao menos um plano de pagamento lançado."));
    Clica(t.tbGravar);
    Parcelas(t, 1);
    Digita(t.EditContaCod, QString());
    Responde(QStringLiteral("Informe a conta."));
    Clica(t.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
    EXPECT_TRUE(t.tbGravar->Enabled());
}

// Instalments need a total: on a note without services Enter in "Dt. Venc." is refused and
// generates nothing. Instalments generated before a second service no longer add up to the
// note: the save refuses them and writes nothing; generated again, the note saves.
TEST_F(FormPVServTest, ParcelasSoSobreOTotalDaNota)
{
    TFormPVServ &t = AbreTela();
    Cabecalho(t);
    Responde(QStringLiteral("O valor do pedido deve ser maior que zero, insira primeiramente os "
                            "itens do pedido para poder lançar as parcelas."));
    Parcelas(t, 2);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 0);

    Servico(t, ServicoA, QStringLiteral("1"), QStringLiteral("10,00"));
    Parcelas(t, 2);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 2);
    Servico(t, ServicoB, QStringLiteral("1"), QStringLiteral("20,00"));
    EXPECT_EQ(t.DBEditValor->Text(), QStringLiteral("30,00"));
    Responde(QStringLiteral("As parcelas não conferem com o total da nota de serviço.\r\nTotal "
                            "da nota: 30,00\r\nTotal das parcelas: 10,00"));
    Clica(t.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
    EXPECT_TRUE(t.tbGravar->Enabled());

    Parcelas(t, 2);
    dialogs.AnswerForm("TFormMens", [](TForm &m) {
        EXPECT_TRUE(m.DialogText().contains(QStringLiteral("gravada")))
            << m.DialogText().toStdString();
        return mrOk;
    });
    Clica(t.tbGravar);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(servplpgv::text, ',' order by servplpgparc) "
                                   "from servplpg")),
              QStringLiteral("15.00,15.00"));
}

// The top group repeats the client; Enter in the total checks the note's NF-e data while it is
// typed; a service chosen again in its list is only priced (the question comes with its code
// left); a code left unknown in the focused edit stops the save before anything is written.
TEST_F(FormPVServTest, TotalConfereDadosNFeListaDeServicosECodigoFocadoNaGravacao)
{
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    // no client, then a client and no operation
    struct Caso
    {
        int cliente;
        const char *aviso;
    };
    for (const Caso &c :
         {Caso{0, "Informe o Cliente."}, Caso{Cliente, "Informe a Operação da Nota Fiscal."}}) {
        if (c.cliente > 0)
            Digita(t.EditCliCod, QString::number(c.cliente));
        t.DBEditValor->setFocus();
        Responde(QString::fromUtf8(c.aviso));
        Enter(t.DBEditValor);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.aviso;
    }
    EXPECT_EQ(t.DBEdit26->Text(), QString::number(Cliente));
    EXPECT_EQ(t.EditClides2->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(t.EditFantDes2->Text(), t.EditFantDes->Text());

    Digita(t.EditOpnfCod, QString::number(Saida));
    Digita(t.EditCentroCustoCod, QString::number(CentroCusto));
    Digita(t.EditContaCod, QString::number(Conta));
    t.DBEditValor->setFocus();
    Enter(t.DBEditValor); // nothing to say
    Servico(t, ServicoA, QStringLiteral("1"), QStringLiteral("10,00"));
    MostraPaginasDe(t.EditServCod);
    dialogs.AnswerForm("TFormL", [](TForm &f) -> TModalResult {
        auto &l = dynamic_cast<TFormL &>(f);
        EXPECT_TRUE(l.QueryLoc->Locate(QStringLiteral("cod_serv"), ServicoA));
        l.DBGridBDblClick(l.DBGridB);
        return mrNone;
    });
    QTest::mouseClick(t.bbProServ, Qt::LeftButton);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(t.EditServCod->Text(), QString::number(ServicoA));
    EXPECT_EQ(t.EditValor->Text(), QStringLiteral("60,00"));
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    Parcelas(t, 1);
    EXPECT_EQ(t.EditServCod->Text(), QString());
    Digita(t.EditContaCod, QStringLiteral("999999"));
    Responde(QStringLiteral("Código \"serv_conta_id\" inexistente!"));
    Clica(t.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
    EXPECT_TRUE(t.tbGravar->Enabled());
}

// Leaving a code the note cannot take warns and clears it (the lookup answers '' for a
// missing row, so the row's absence is what tells them apart).
TEST_F(FormPVServTest, CodigoDesconhecidoAoSairAvisaELimpa)
{
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    struct Caso
    {
        TEdit *codigo;
        TEdit *descricao;
        int valor;
        const char *aviso;
    };
    for (const Caso &c :
         {Caso{t.EditCliCod, t.EditCliDes, 999999, "Cliente não encontrado."},
          Caso{t.EditOpnfCod, t.EditOpnfDes, Venda, "Operação não encontrada ou não é de serviço."},
          Caso{t.EditOpnfCod, t.EditOpnfDes, 999999,
               "Operação não encontrada ou não é de serviço."}}) {
        Responde(QString::fromUtf8(c.aviso));
        Digita(c.codigo, QString::number(c.valor));
        t.EditDtEmi->setFocus();
        EXPECT_EQ(c.codigo->Text(), QString()) << c.valor;
        EXPECT_EQ(c.descricao->Text(), QString()) << c.valor;
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.valor;
    }
}

// A client in arrears is refused with the note's text and his analysis shown; one who accepts
// notes in that state passes once the user confirms.
TEST_F(FormPVServTest, ClienteEmAtrasoRecusadoComAnaliseOuAceitoNaNegociacao)
{
    ExecutaSQL(QStringLiteral("update conf set confdiasatraso = 10 where confempparcod = :0"),
               Empresa);
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docdevparcod, doctipo, docsta, "
                              "docdvenc, docv, doctccod) values (:0, :1, 'CRC', 'LA', "
                              "current_date - 30, 100, :2)"),
               VarArrayOf({Empresa, Cliente, Carteira}));
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S', clinegociacao = 'N' where "
                              "cliparcod = :0"),
               Cliente);
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    Responde(QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido parcela em "
                            "atraso. Verifique a movimentação do cliente."));
    int analises = 0;
    dialogs.AnswerForm("TFormExt", [&analises](TForm &) {
        ++analises;
        return mrOk;
    });
    Digita(t.EditCliCod, QString::number(Cliente));
    t.EditOpnfCod->setFocus();
    EXPECT_EQ(analises, 1);
    EXPECT_EQ(t.EditCliCod->Text(), QString());
    EXPECT_EQ(t.EditCliDes->Text(), QString());
    EXPECT_TRUE(t.EditCliCod->hasFocus());

    ExecutaSQL(QStringLiteral("update cli set clinegociacao = 'S' where cliparcod = :0"), Cliente);
    Responde(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para "
                            "aceitar pedidos nessa situação. Deseja continuar?"),
             mrYes);
    Digita(t.EditCliCod, QString::number(Cliente));
    t.EditOpnfCod->setFocus();
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(analises, 1);
    // entered and left again unchanged: no second question
    t.EditCliCod->setFocus();
    t.EditOpnfCod->setFocus();
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    ExecutaSQL(QStringLiteral("delete from doc where docdevparcod = :0"), Cliente);
}

// Esc while typing a note asks to give it up; closing asks to save it first. The client is
// changed only while the note has no items.
TEST_F(FormPVServTest, EscEFechamentoDuranteDigitacao)
{
    TFormPVServ &t = AbreTela();
    Cabecalho(t);
    Servico(t, ServicoA, QStringLiteral("1"));
    EXPECT_FALSE(t.EditCliCod->Enabled());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(t.EditServCod, Qt::Key_Escape);
    EXPECT_TRUE(t.tbGravar->Enabled());
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(t.EditServCod, Qt::Key_Escape);
    EXPECT_FALSE(t.tbGravar->Enabled());
    EXPECT_EQ(t.QServi->RecordCount(), 0);
    EXPECT_EQ(t.EditCliCod->Text(), QString());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);

    Cabecalho(t);
    Servico(t, ServicoA, QStringLiteral("1"));
    Parcelas(t, 1);
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    t.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(FormPVServ.isNull());
    EXPECT_TRUE(t.tbGravar->Enabled());
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrYes);
    Responde(QStringLiteral("gravada."));
    t.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPVServ.isNull());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 1);
}

// A saved note found again by its code: altered, then the commands on it.
class FormPVServSalvaTest : public FormPVServTest
{
protected:
    // A note of one service in one instalment typed and saved; its code.
    int NotaGravada(TFormPVServ &t)
    {
        Cabecalho(t);
        Servico(t, ServicoA, QStringLiteral("1"));
        Parcelas(t, 1);
        Digita(t.MemoObs, QStringLiteral("PRIMEIRA"));
        Responde(QStringLiteral("gravada."));
        Clica(t.tbGravar);
        return t.EditCodigo->Text().toInt();
    }

    QString Status(int codigo)
    {
        return Texto(QStringLiteral("select servsta from serv where servcod = :0"), codigo);
    }
};

TEST_F(FormPVServSalvaTest, UsuarioBuscaNotaPeloCodigoAlteraEGrava)
{
    const int codigo = NotaGravada(AbreTela());
    ASSERT_GT(codigo, 0);
    FormPVServ->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TFormPVServ &t = AbreTela();
    Responde(QStringLiteral("Nota de serviço não encontrada."));
    Digita(t.EditCodigo, QStringLiteral("999999"));
    Enter(t.EditCodigo); // to the next control the user may reach while browsing
    EXPECT_EQ(t.EditCodigo->Text(), QString());
    Digita(t.EditCodigo, QString::number(codigo));
    t.DBGridServi->setFocus();
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(t.EditOpnfCod->Text(), QString::number(Saida));
    EXPECT_EQ(t.EditContaCod->Text(), QString::number(Conta));
    EXPECT_EQ(t.MemoObs->Text(), QStringLiteral("PRIMEIRA"));
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 1);
    EXPECT_EQ(t.DBEditValor->Text(), QStringLiteral("60,00"));
    EXPECT_TRUE(t.tbAlterar->Enabled());
    EXPECT_FALSE(t.tbGravar->Enabled());
    Grava(t, QStringLiteral("FormPVServCarregada.png"));

    Clica(t.tbAlterar);
    ASSERT_TRUE(t.tbGravar->Enabled());
    Servico(t, ServicoB, QStringLiteral("1"), QStringLiteral("40,00"));
    // the instalment no longer adds up: the user generates them again over 100,00
    Parcelas(t, 2);
    Digita(t.MemoObs, QStringLiteral("ALTERADA"));
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    EXPECT_EQ(t.EditCodigo->Text(), QString::number(codigo));
    EXPECT_EQ(Texto(QStringLiteral("select servvltotal || '|' || servobs || '|' || (select "
                                   "count(*) from servplpg where servplpgpvcod = servcod) from "
                                   "serv where servcod = :0"),
                    codigo),
              QStringLiteral("100.00|ALTERADA|2"));

    // billed elsewhere: no longer altered nor cancelled here
    ExecutaSQL(QStringLiteral("update serv set servsta = 'FT' where servcod = :0"), codigo);
    Responde(QStringLiteral("Somente uma nota de serviço em aberto pode ser alterada."));
    Clica(t.tbAlterar);
    EXPECT_FALSE(t.tbGravar->Enabled());
    EXPECT_FALSE(t.tbAlterar->Enabled());
    EXPECT_FALSE(t.tbFaturar->Enabled());
    Responde(QStringLiteral("Pedido já foi Faturado."));
    Clica(t.tbExcluir);
    EXPECT_EQ(Status(codigo), QStringLiteral("FT"));
}

TEST_F(FormPVServSalvaTest, FaturarRecusadoNadaGravaEExcluirCancelaPeloDialogo)
{
    TFormPVServ &t = AbreTela();
    const int codigo = NotaGravada(t);
    ASSERT_TRUE(t.tbFaturar->Enabled());

    // No to the question: nothing happens
    Responde(QStringLiteral("Tem certeza que deseja faturar essa nota de serviço ?"), mrNo);
    Clica(t.tbFaturar);
    EXPECT_EQ(Status(codigo), QStringLiteral("AA"));
    // Yes, but the billing fails (a management-only note with no automatic-effectivation
    // register): the warning, and the whole transaction rolled back
    Responde(QStringLiteral("Tem certeza que deseja faturar essa nota de serviço ?"), mrYes);
    QString falha;
    dialogs.AnswerForm("TFormMens", [&falha](TForm &m) {
        falha = m.DialogText();
        return mrOk;
    });
    Clica(t.tbFaturar);
    EXPECT_FALSE(falha.isEmpty());
    EXPECT_EQ(Status(codigo), QStringLiteral("AA"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprservcod = :0"), codigo), 0);

    // the deletion with a reason cancels the open note
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (7790, "
                              "'DIGITADA ERRADA', 'P') on conflict do nothing"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrNo);
    Clica(t.tbExcluir);
    EXPECT_EQ(Status(codigo), QStringLiteral("AA"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrYes);
    dialogs.AnswerForm("TFormExc", [this](TForm &f) {
        auto &exc = static_cast<TFormExc &>(f);
        exc.EditMotivoCod->SetText(QStringLiteral("7790"));
        exc.EditMotivoDes->SetText(QStringLiteral("DIGITADA ERRADA"));
        exc.MemoObs->SetText(QStringLiteral("nota digitada em duplicidade"));
        Responde(QStringLiteral("Nota Fiscal cancelada.\r\n"));
        Responde(QStringLiteral("Exclusão efetuada."));
        exc.tbConfirmar->Click();
        return exc.Excluiu() ? mrOk : mrCancel;
    });
    Clica(t.tbExcluir);
    EXPECT_EQ(Status(codigo), QStringLiteral("EX"));
    EXPECT_FALSE(t.tbExcluir->Enabled());
    EXPECT_FALSE(t.tbAlterar->Enabled());
}

} // namespace
