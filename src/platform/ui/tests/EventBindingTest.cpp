// Handlers bound to their receiver: once the receiver's own part is gone they are never called,
// even by the datasets and sources it owned while these are destroyed after it; handlers given
// alone and the one-handler-per-slot rules stay as they were.
#include "UiTestHelpers.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Button.h"

#include <QPointer>

namespace {

// A screen owning a dataset and its source, whose handlers count into a log that outlives it.
class TTelaComDados : public TForm
{
    Q_OBJECT
public:
    TTelaComDados(QStringList &log, bool ligada) : log_(log)
    {
        Dados = new TMemTable(this);
        Dados->AddField(QStringLiteral("codigo"), ftInteger);
        Fonte = new TDataSource(this);
        Fonte->SetDataSet(Dados);
        if (ligada) {
            Fonte->OnStateChange = {this, &TTelaComDados::FonteStateChange};
            Dados->AfterClose = {this, &TTelaComDados::DadosAfterClose};
        } else {
            // The old way: nothing ties this to the screen's lifetime. It writes the log itself
            // rather than call the screen, whose own part is gone when the handler runs.
            QStringList &registro = log_;
            Fonte->OnStateChange = [&registro](QObject *) {
                registro << QStringLiteral("estado:solta");
            };
        }
        Dados->Open();
    }

    void FonteStateChange(QObject *) { log_ << QStringLiteral("estado:") + objectName(); }
    void DadosAfterClose(TDataSet &) { log_ << QStringLiteral("fechou:") + objectName(); }

    TMemTable *Dados;
    TDataSource *Fonte;

private:
    QStringList &log_;
};

TEST(EventBindingTest, HandlerOfDestroyedReceiverIsNeverCalled)
{
    QStringList log;
    {
        // Unbound, the source's handler does run while the screen's children are destroyed
        // after it: the case the binding exists for.
        auto *tela = new TTelaComDados(log, false);
        tela->setObjectName(QStringLiteral("solta"));
        log.clear();
        delete tela;
        EXPECT_FALSE(log.isEmpty());
    }
    log.clear();
    auto *tela = new TTelaComDados(log, true);
    tela->setObjectName(QStringLiteral("ligada"));
    tela->Dados->Close();
    EXPECT_GE(log.size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("fechou:ligada")));
    EXPECT_TRUE(log.contains(QStringLiteral("estado:ligada")));
    tela->Dados->Open();
    log.clear();
    delete tela;
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();

    // A slot whose receiver is gone reads as empty and calling it does nothing.
    TMemTable dados;
    dados.AddField(QStringLiteral("codigo"), ftInteger);
    auto *receptor = new QObject;
    int chamadas = 0;
    dados.AfterOpen = {receptor, [&chamadas](TDataSet &) { ++chamadas; }};
    EXPECT_TRUE(static_cast<bool>(dados.AfterOpen));
    TDataSetNotifyEvent copia = dados.AfterOpen;
    delete receptor;
    EXPECT_FALSE(static_cast<bool>(dados.AfterOpen));
    EXPECT_TRUE(dados.AfterOpen == nullptr);
    dados.Open();
    copia(dados);
    EXPECT_EQ(chamadas, 0);
}

TEST(EventBindingTest, OneHandlerPerSlotBoundOrNot)
{
    TButton botao;
    QStringList log;
    auto *receptor = new QObject;
    botao.OnClick = {receptor, [&log](QObject *) { log << QStringLiteral("ligado"); }};
    const TNotifyEvent anterior = botao.OnClick;
    // A new handler replaces the old one; the old one kept aside still runs while its receiver
    // lives, and is given back.
    botao.OnClick = [&log, anterior](QObject *s) {
        log << QStringLiteral("novo");
        anterior(s);
    };
    botao.Click();
    EXPECT_EQ(log, QStringList({"novo", "ligado"}));
    delete receptor;
    log.clear();
    botao.Click();
    EXPECT_EQ(log, QStringList({"novo"}));
    botao.OnClick = anterior;
    EXPECT_FALSE(static_cast<bool>(botao.OnClick));
    botao.OnClick = nullptr;
    botao.Click();
    EXPECT_EQ(log, QStringList({"novo"}));
}

} // namespace

#include "EventBindingTest.moc"
