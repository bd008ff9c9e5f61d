// The native benchmarks' wait for Qt's event loop to be idle.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <climits>

// Runs the event loop until it is idle: a marker event, posted behind everything that is pending
// (paints are posted events of a low priority, the marker's is lower still), comes back with no
// other event delivered in between.
inline void RunUntilIdle() {
  class IdleProbe : public QObject {
   public:
    IdleProbe() { qApp->installEventFilter(this); }
    void Run() {
      do {
        delivered_ = 0;
        back_ = false;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), INT_MIN);
        while (!back_)
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      } while (delivered_ > 1);  // the marker itself is one
    }

   protected:
    bool eventFilter(QObject*, QEvent*) override {
      ++delivered_;
      return false;
    }
    void customEvent(QEvent*) override { back_ = true; }

   private:
    int delivered_ = 0;
    bool back_ = false;
  };
  IdleProbe probe;
  probe.Run();
}
