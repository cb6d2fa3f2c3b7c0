// The fiscal-printer utility screen on a simulated printer installed as the workstation's: the
// coupons of the ECF invoices (one per marked invoice, recorded before the next one), the list's
// filters, the trigger that owes an invoice its coupon, and the printer tabs.
#include "pos/CupomNotaECF.h"
#include "pos/EventosECF.h"
#include "pos/tests/FormECFUtilTestSupport.h"

namespace testes_ecf_util {

// A printer whose paper ends once the coupon `cupomSemPapel` (1-based) has opened; the operator
// puts a new roll in before the cancellation (or not, with `repoePapel` false).
class ImpressoraSemPapel : public SimulatedFiscalPrinter
{
public:
    using SimulatedFiscalPrinter::SimulatedFiscalPrinter;
    int AbreCupom(const QString &cpf, const QString &nome, const QString &endereco) override
    {
        const int r = SimulatedFiscalPrinter::AbreCupom(cpf, nome, endereco);
        if (r == RetornoECF::Ok && ++abertos == cupomSemPapel)
            SetSemPapel(true);
        return r;
    }
    int CancelaCupom() override
    {
        if (repoePapel)
            SetSemPapel(false);
        return SimulatedFiscalPrinter::CancelaCupom();
    }
    int abertos = 0;
    int cupomSemPapel = 2;
    bool repoePapel = true;
};

TEST(CupomNotaECFTest, CodigoAliquotaEFormaPagamento)
{
    const struct
    {
        double Aliquota;
        const char *Cst;
        const char *Codigo;
    } casos[] = {
        {17, "000", "17,00"}, {18.5, "060", "18,50"}, {0, "040", "II"}, {0, "041", "II"},
        {0, "140", "II"},     {0, "241", "II"},       {0, "060", "FF"}, {0, "160", "FF"},
        {0, "260", "FF"},     {0, "000", ""},         {0, "090", ""},   {0, "", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CodigoAliquotaCupomECF(c.Aliquota, QString::fromLatin1(c.Cst)),
                  QString::fromLatin1(c.Codigo))
            << c.Aliquota << " " << c.Cst;
    EXPECT_EQ(DescricaoFormaPagamentoECF(QStringLiteral("CARTAO DE CREDITO VISA")),
              QStringLiteral("CARTAO DE CREDI"));
    EXPECT_EQ(DescricaoFormaPagamentoECF(QStringLiteral("DINHEIRO")), QStringLiteral("DINHEIRO"));
}

// Two marked invoices: the first with the consumer's CPF, three tax codes, freight and a card
// payment the printer did not know; the second plain. Two coupons, their rows filled, the list
// selected again without them; the status bar names the device.
TEST_F(FormECFUtilTest, CuponsDasNotasMarcadas)
{
    RegistraImpressora();
    const int primeira = Nota(
        101,
        {{Arroz, 17, "000", 2, 10.0}, {Guarana, 0, "041", 1, 5.0}, {Cigarro, 0, "260", 1, 3.0}},
        4.0, Visa, QStringLiteral("52998224725"));
    const int segunda = Nota(102, {{Arroz, 17, "000", 1, 7.5}});
    Nota(103, {{Arroz, 17, "000", 1, 1}}, 0, Dinheiro, {}, QStringLiteral("1")); // not ECF
    Nota(104, {{Arroz, 17, "000", 1, 1}}, 0, Dinheiro, {}, QStringLiteral("ECF"), Compra);

    TFormECFUtil &f = Abre();
    f.bbSelecionar->Click();
    EXPECT_EQ(f.QueryNF->RecordCount(), 2);
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Notas: 2 Valor Total: 39,50"));

    // A picture of the screen while the run prints, after the first coupon closed.
    const auto rolo = f.FisECF1->OnBobinaAdicionaLinhas;
    bool fotografada = false;
    f.FisECF1->OnBobinaAdicionaLinhas = [&](const QStringList &linhas) {
        rolo(linhas);
        if (!fotografada && linhas.join(QString()).contains(QStringLiteral("Obrigado"))) {
            fotografada = true;
            EXPECT_EQ(f.PageControl2->ActivePage(), f.TabSaida);
            SalvaImagem(f, QStringLiteral("FormECFUtil_cupom.png"));
        }
    };
    f.bbImprimir->Click();
    EXPECT_TRUE(fotografada);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(),
              QStringLiteral("Impressora fiscal: SIMULADOR – ") + pasta.path());
    EXPECT_EQ(Cupom(primeira), QStringLiteral("1|") + Serie + QStringLiteral("|com hora"));
    EXPECT_EQ(Cupom(segunda), QStringLiteral("2|") + Serie + QStringLiteral("|com hora"));
    EXPECT_EQ(f.QueryNF->RecordCount(), 0);
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Notas: 0 Valor Total: 0,00"));

    const QList<QJsonObject> cupons = Cupons();
    ASSERT_EQ(cupons.size(), 2);
    EXPECT_EQ(cupons[0]["cpfCnpj"].toString(), QStringLiteral("52998224725"));
    EXPECT_EQ(cupons[0]["nome"].toString(), QStringLiteral("MARIA DA SILVA"));
    QStringList simbolos;
    for (const auto &i : cupons[0]["itens"].toArray())
        simbolos << i.toObject()["simbolo"].toString();
    EXPECT_EQ(simbolos, QStringList({"T01", "I1", "F1"}));
    EXPECT_DOUBLE_EQ(cupons[0]["ajusteSubtotal"].toDouble(), 4.0); // the freight
    EXPECT_DOUBLE_EQ(cupons[0]["pagamentos"].toArray()[0].toObject()["valor"].toDouble(), 32.0);
    EXPECT_TRUE(cupons[1]["cpfCnpj"].toString().isEmpty());
    EXPECT_TRUE(cupons[1]["nome"].toString().isEmpty());

    f.FisECF1->CarregaFormasPagamento();
    QStringList formas;
    for (const FormaPagamentoECF &forma : f.FisECF1->FormasPagamento())
        formas << forma.Descricao;
    EXPECT_TRUE(formas.contains(QStringLiteral("CARTAO DE CREDI")))
        << formas.join(',').toStdString();

    // The roll as printed; the list is shown again after the run.
    EXPECT_EQ(f.PageControl2->ActivePage(), f.TabNotas);
    const QString impresso = f.wbBobina->toPlainText();
    EXPECT_TRUE(impresso.contains(QStringLiteral("CPF/CNPJ consumidor: 52998224725")));
    EXPECT_EQ(impresso.count(QStringLiteral("Obrigado pela preferencia")), 2);
}

// Nothing marked, an unregistered printer, an item without a tax code: nothing printed.
TEST_F(FormECFUtilTest, NadaImpressoSemNotaImpressoraOuAliquota)
{
    const int nota = Nota(201, {{Arroz, 17, "000", 1, 10}});
    TFormECFUtil &f = Abre();
    f.bbSelecionar->Click();
    ASSERT_EQ(f.QueryNF->RecordCount(), 1);
    // The title of a data column searches.
    dialogs.AnswerInput(QStringLiteral("999"));
    RespondeMensagem(dialogs, QStringLiteral("Nota não encontrada."), mrOk);
    f.MarcacaoNF->GridTitleClick(f.DBGrid2->Columns()[1]);
    f.QueryNF->Edit();
    f.QueryNF->FieldByName(QStringLiteral("check")).SetAsString(QString());
    f.QueryNF->Post();
    RespondeMensagem(dialogs, QStringLiteral("Selecione pelo menos uma nota para imprimir Cupom"),
                     mrOk);
    f.bbImprimir->Click();
    EXPECT_EQ(f.QueryNF->RecordCount(), 1); // selected again, marked again

    RespondeMensagem(
        dialogs,
        QStringLiteral("Esta impressora instalada não está configurada para a esta empresa."),
        mrOk);
    f.bbImprimir->Click();
    EXPECT_TRUE(Cupons().isEmpty());
    EXPECT_EQ(Cupom(nota), QStringLiteral("||sem hora"));

    RegistraImpressora();
    const int semAliquota = Nota(202, {{Guarana, 0, "090", 1, 2}});
    f.bbSelecionar->Click();
    try {
        f.bbImprimir->Click();
        ADD_FAILURE() << "item sem alíquota deveria parar a impressão";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Item sem alíquota de ICMS para o cupom fiscal: 7972 - GUARANA"));
    }
    // The first invoice printed; the refused one never opened a coupon.
    EXPECT_EQ(Cupons().size(), 1);
    EXPECT_TRUE(Cupom(nota).startsWith(QStringLiteral("1|")));
    EXPECT_EQ(Cupom(semAliquota), QStringLiteral("||sem hora"));
    ContadoresECF c;
    ecf->Contadores(c);
    EXPECT_EQ(c.CCF, 1);
    EXPECT_EQ(f.QueryNF->RecordCount(), 1);
}

// Paper out during the second coupon: it is cancelled and the run stops with the printer's
// text; the first coupon stays recorded. With no paper for the cancellation either, both texts.
TEST_F(FormECFUtilTest, FaltaDePapelCancelaOCupomAberto)
{
    auto *impressora = Instala(std::make_unique<ImpressoraSemPapel>(pasta.path()));
    RegistraImpressora();
    const int primeira = Nota(301, {{Arroz, 17, "000", 1, 10}});
    const int segunda = Nota(302, {{Arroz, 17, "000", 1, 20}});
    TFormECFUtil &f = Abre();
    f.bbSelecionar->Click();
    try {
        f.bbImprimir->Click();
        ADD_FAILURE() << "sem papel";
    } catch (const EFiscalPrinter &e) {
        EXPECT_EQ(e.Message(), TextoErroECF(ErroECF::FimPapel));
    }
    EXPECT_TRUE(Cupom(primeira).startsWith(QStringLiteral("1|")));
    EXPECT_EQ(Cupom(segunda), QStringLiteral("||sem hora"));
    const QList<QJsonObject> cupons = Cupons();
    ASSERT_EQ(cupons.size(), 2);
    EXPECT_FALSE(cupons[0]["cancelado"].toBool());
    EXPECT_TRUE(cupons[1]["cancelado"].toBool());
    EXPECT_EQ(f.QueryNF->RecordCount(), 1); // the second still owes its coupon

    // No paper for the cancellation: the coupon stays open and the user is told so.
    impressora->abertos = 0;
    impressora->cupomSemPapel = 1;
    impressora->repoePapel = false;
    try {
        f.bbImprimir->Click();
        ADD_FAILURE() << "sem papel";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TextoErroECF(ErroECF::FimPapel) +
                                   QStringLiteral("\r\nO cupom aberto não pôde ser cancelado: ") +
                                   TextoErroECF(ErroECF::FimPapel));
    }
    EXPECT_EQ(Cupom(segunda), QStringLiteral("||sem hora"));
}

// The selection's filters, each against the same invoices.
TEST_F(FormECFUtilTest, FiltrosDaSelecao)
{
    const QDateTime marco(QDate(2026, 3, 10), QTime(15, 0));
    const int n5 = Nota(401, {{Arroz, 17, "000", 1, 5}}, 0, Dinheiro, {}, "ECF", Venda, marco);
    const int n10 =
        Nota(402, {{Arroz, 17, "000", 1, 10}}, 0, Dinheiro, {}, "ECF", Venda, marco.addDays(5));
    const int n20 =
        Nota(403, {{Arroz, 17, "000", 1, 20}}, 0, Dinheiro, {}, "ECF", Venda, marco.addDays(25));
    ExecutaSQL(
        QStringLiteral("update nf set nfdtsai = nfdtsai + interval '1 day' where nfcod = :0"), n10);
    const auto notas = [](const TFiltroNotasECF &filtro) {
        QList<Variant> parametros;
        const QString sql = SQLSelecaoNotasECF(filtro, Empresa, parametros);
        auto q = AbreConsultaSQL(sql, VarArrayOf(parametros));
        QList<int> cods;
        for (q->First(); !q->Eof(); q->Next())
            cods << q->FieldByName(QStringLiteral("nfcod")).AsInteger();
        return cods;
    };
    using F = TFiltroNotasECF;
    const auto filtro = [](F::TCondicaoValor cond, const char *v1, const char *v2,
                           bool qualquerData = true, F::TColunaData coluna = F::DataLancamento,
                           QDate inicio = {}, QDate fim = {}) {
        F f;
        f.Condicao = cond;
        f.Valor1 = QString::fromLatin1(v1);
        f.Valor2 = QString::fromLatin1(v2);
        f.QualquerData = qualquerData;
        f.ColunaData = coluna;
        f.Inicio = inicio;
        f.Fim = fim;
        return f;
    };
    const QDate d10(2026, 3, 10), d15(2026, 3, 15), d16(2026, 3, 16);
    const struct
    {
        const char *Caso;
        F Filtro;
        QList<int> Notas;
    } casos[] = {
        {"sem filtro", filtro(F::MaiorOuIgual, "", ""), {n5, n10, n20}},
        {">= 10", filtro(F::MaiorOuIgual, "10", ""), {n10, n20}},
        {"< 10", filtro(F::Inferior, "10,00", ""), {n5}},
        {"valor não numérico conta 0", filtro(F::MaiorOuIgual, "abc", ""), {n5, n10, n20}},
        {"entre vazio", filtro(F::Entre, "", ""), {n5, n10, n20}},
        {"entre só o segundo", filtro(F::Entre, "", "10"), {n5, n10}},
        {"entre 6 e 20", filtro(F::Entre, "6", "20"), {n10, n20}},
        {"lançamento",
         filtro(F::MaiorOuIgual, "", "", false, F::DataLancamento, d10, d15),
         {n5, n10}},
        {"emissão", filtro(F::MaiorOuIgual, "", "", false, F::DataEmissao, d15, d15), {n10}},
        {"saída", filtro(F::MaiorOuIgual, "", "", false, F::DataSaida, d16, d16), {n10}},
        {"saída fora", filtro(F::MaiorOuIgual, "", "", false, F::DataSaida, d15, d15), {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(notas(c.Filtro), c.Notas) << c.Caso;

    F porNumero = filtro(F::MaiorOuIgual, "", "");
    porNumero.Numero = QStringLiteral("402");
    EXPECT_EQ(notas(porNumero), QList<int>({n10}));
    porNumero.Parceiro = QString::number(Empresa); // no invoice of that partner
    EXPECT_TRUE(notas(porNumero).isEmpty());
    porNumero.Numero = QStringLiteral("402 or true");
    QList<Variant> p;
    EXPECT_THROW(SQLSelecaoNotasECF(porNumero, Empresa, p), Exception);
}

// The trigger owes a coupon to each numbered exit invoice of series "ECF", once.
TEST_F(FormECFUtilTest, GatilhoCriaLinhaDoCupom)
{
    const auto linhas = [](int nf) {
        return RetornaValorSQL(QStringLiteral("select count(*) from nfecf where nfecfnfcod = :0"),
                               nf)
            .AsInteger();
    };
    const int ecfNota = Nota(501, {});
    const int outraSerie = Nota(502, {}, 0, Dinheiro, {}, QStringLiteral("1"));
    const int entrada = Nota(503, {}, 0, Dinheiro, {}, QStringLiteral("ECF"), Compra);
    const int semNumero = Nota(0, {});
    EXPECT_EQ(linhas(ecfNota), 1);
    EXPECT_EQ(linhas(outraSerie), 0);
    EXPECT_EQ(linhas(entrada), 0);
    EXPECT_EQ(linhas(semNumero), 0);
    ExecutaSQL(QStringLiteral("update nf set nfnum = 504 where nfcod = :0"), semNumero);
    ExecutaSQL(QStringLiteral("update nfecf set nfecfcupom = 9 where nfecfnfcod = :0"), ecfNota);
    ExecutaSQL(QStringLiteral("update nf set nfnum = 505 where nfcod = :0"), ecfNota);
    EXPECT_EQ(linhas(semNumero), 1);
    EXPECT_EQ(Cupom(ecfNota), QStringLiteral("9||sem hora")); // renumbering keeps the coupon
}

// Settings, rates, payment methods, readings, partial totals and the memory download.
TEST_F(FormECFUtilTest, AbasDaImpressora)
{
    TFormECFUtil &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Utilitário ECF")));
    EXPECT_TRUE(f.EditPorta->Text().isEmpty());
    EXPECT_TRUE(f.EditBaud->Text().isEmpty());
    EXPECT_EQ(f.cbTipo->Text(), QStringLiteral("Daruma"));
    EXPECT_EQ(f.ComboMesSPED->ItemIndex(), DataHoraServidor().date().month() - 1);
    // A library call before any activation: the port is opened for it.
    f.Button1->Click();
    EXPECT_NE(f.Memo1->Text(), QStringLiteral("Erro ao obter Totalizadores"));
    EXPECT_EQ(f.Memo1->Text().trimmed().size() % 14, 0);
    dialogs.AnswerForm(QStringLiteral("TFormCat52"), mrCancel);
    f.bbCat52->Click();

    f.PageControl1->SetActivePage(f.TabAliquotas);
    f.PageControl1Change(nullptr);
    EXPECT_EQ(f.MemoAliq->Lines().Text().split(QStringLiteral("\n")).first().trimmed(),
              QStringLiteral("Indice: 01 - Tipo  : T - Aliq  : 17,00"));
    f.EditAliq->SetText(QStringLiteral("18"));
    f.Button3->Click(); // already programmed: the boxes stay
    EXPECT_EQ(f.EditAliq->Text(), QStringLiteral("18"));
    f.EditAliq->SetText(QStringLiteral("25"));
    f.Button3->Click();
    EXPECT_TRUE(f.EditAliq->Text().isEmpty());
    EXPECT_TRUE(f.MemoAliq->Text().contains(QStringLiteral("Aliq  : 25,00")));
    SalvaImagem(f, QStringLiteral("FormECFUtil_aliquotas.png"));

    f.PageControl1->SetActivePage(f.TabCobrancas);
    f.PageControl1Change(nullptr);
    EXPECT_TRUE(f.MemoCob->Text().contains(QStringLiteral("Indice: 01 - Tipo  : Dinheiro")));
    f.EditCob->SetText(QStringLiteral("CHEQUE"));
    f.Button5->Click();
    EXPECT_TRUE(f.EditCob->Text().isEmpty());
    EXPECT_TRUE(f.MemoCob->Text().contains(QStringLiteral("Tipo  : CHEQUE")));

    ContadoresECF antes;
    ecf->Contadores(antes);
    f.bbLeituraX->Click();
    RespondeMensagem(dialogs, QStringLiteral("Continuar ?"), mrNo);
    f.bbReducaoZ->Click();
    ContadoresECF depois;
    ecf->Contadores(depois);
    EXPECT_EQ(depois.COO, antes.COO + 1);
    EXPECT_EQ(depois.CRZ, antes.CRZ);
    RespondeMensagem(dialogs, QStringLiteral("Continuar ?"), mrYes);
    f.bbReducaoZ->Click();
    ecf->Contadores(depois);
    EXPECT_EQ(depois.CRZ, antes.CRZ + 1);

    f.Button1->Click();
    EXPECT_EQ(f.Memo1->Text().trimmed().size() % 14, 0);
    EXPECT_FALSE(f.Memo1->Text().trimmed().isEmpty());

    f.Button4->Click();
    EXPECT_EQ(f.Memo1->Text().remove(QLatin1Char('\r')).trimmed(),
              QStringLiteral("1 MFD gerado com sucesso\n1 MFD Formatado com sucesso"));
    EXPECT_TRUE(QFile::exists(TFormECFUtil::ArquivoSaidaMFD()));
    ecf->SetDesligada(true);
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    f.Button4->Click();
    EXPECT_EQ(f.Memo1->Text().trimmed(), QStringLiteral("-6 Erro ao gerar MFD."));

    // Settings kept for the next opening.
    f.EditPorta->SetText(QStringLiteral("COM7"));
    f.cbTipo->SetItemIndex(1);
    f.EditBaud->SetText(QStringLiteral("115200"));
    f.Release();
    ProcessaLiberacoes();
    EXPECT_TRUE(FormECFUtil.isNull());
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_porta")), QStringLiteral("COM7"));
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_tipo")), QStringLiteral("1"));
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_velocidade")), QStringLiteral("115200"));
}

// The Sintegra and SPED buttons follow the model chosen, activated or not.
TEST_F(FormECFUtilTest, ImportacoesPorModelo)
{
    TFormECFUtil &f = Abre();
    // Existing file with none chosen: the warning and the silent abort.
    f.cbMFDSintegra->SetItemIndex(1);
    RespondeMensagem(dialogs, QStringLiteral("Selecione o arquivo Sintegra"), mrOk);
    EXPECT_THROW(f.bbImportarSintegra->Click(), EAbort);
    // A chosen file deleted since: the missing-file text.
    const QString apagado = QDir(home.path()).filePath(QStringLiteral("apagado.txt"));
    dialogs.AnswerOpenFile({apagado});
    f.cbMFDSintegraChange(nullptr);
    EXPECT_EQ(f.EditArqSintegra->Text(), apagado);
    RespondeMensagem(dialogs, TextoArquivoInexistenteECF(apagado), mrOk);
    f.bbImportarSintegra->Click();
    f.cbMFDSintegra->SetItemIndex(0);
    f.cbMFDSintegraChange(nullptr);
    EXPECT_TRUE(f.EditArqSintegra->Text().isEmpty());

    // Daruma (never activated): the printer writes SINTEGRA.TXT under "arquivos", imported.
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja prosseguir"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Arquivo importado com sucesso."), mrOk);
    f.bbImportarSintegra->Click();
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("arquivos/SINTEGRA.TXT"))));
    // Bematech: the month's Sintegra file of the library, imported the same way.
    f.cbTipo->SetItemIndex(1);
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja prosseguir"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Arquivo importado com sucesso."), mrOk);
    f.bbImportarSintegra->Click();
    EXPECT_EQ(f.FisECF1->Modelo(), TFisECF::ecfBematech);

    // SPED on Daruma: the printer writes SPED.TXT, whose import finds no coupon CFOP this month.
    const QString semCFOP =
        QStringLiteral("Não foi possível encontrar o CFOP para o mês selecionado");
    f.cbTipo->SetItemIndex(0);
    RespondeMensagemContendo(dialogs, semCFOP, mrOk);
    f.bbImportarSPED->Click();
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("arquivos/SPED.TXT"))));
    // Bematech, existing file: the same import, with the printer's serial.
    f.cbTipo->SetItemIndex(1);
    const QString escolhido = QDir(home.path()).filePath(QStringLiteral("sped.txt"));
    QFile(escolhido).open(QIODevice::WriteOnly);
    dialogs.AnswerOpenFile({escolhido});
    f.cbMFDSPED->SetItemIndex(1);
    f.cbMFDSPEDChange(nullptr);
    RespondeMensagemContendo(dialogs, semCFOP, mrOk);
    f.bbImportarSPED->Click();
    // Bematech, generated: the printer-generated import of every coupon CFOP of the month.
    f.cbMFDSPED->SetItemIndex(0);
    f.cbMFDSPEDChange(nullptr);
    RespondeMensagem(dialogs, QStringLiteral("Importação de dados concluída com sucesso."), mrOk);
    f.bbImportarSPED->Click();
    EXPECT_FALSE(f.FisECF1->Ativo()); // the port left to the library
    // A printer switched off: its text after "Erro ao Importar SPED: ".
    f.cbTipo->SetItemIndex(0);
    ecf->SetDesligada(true);
    RespondeMensagem(dialogs,
                     QStringLiteral("Erro ao Importar SPED: \r\n") +
                         TextoErroECF(ErroECF::ImpressoraDesligada),
                     mrOk);
    f.bbImportarSPED->Click();
}

} // namespace testes_ecf_util
