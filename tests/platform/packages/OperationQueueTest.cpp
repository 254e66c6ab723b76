/*
 * Drives OperationQueue with ManualOperation, whose main only logs its start, so each test chooses
 * when an operation finishes and reads the start order from the shared log. Every check made right
 * after addOperation, complete or setSuspended expects the queue to have acted within that call:
 * starting waiting operations up to the limit in the order added, and dropping finished ones from
 * operationCount. The tests cover the limit, suspension, cancelling one or all operations, and a
 * queue released while operations still wait.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/packages/Operation.h"
#include "platform/packages/OperationQueue.h"

namespace {

// Records its start in a shared log and runs until the test completes it; a cancelled one
// finishes as soon as it starts.
class ManualOperation : public Operation {
public:
    // make_shared cannot reach the private constructor, so the shared_ptr is built from new; this
    // is the only way to make one.
    static std::shared_ptr<ManualOperation> create(std::vector<std::string>& log, std::string name)
    {
        auto operation = std::shared_ptr<ManualOperation>(new ManualOperation(log, std::move(name)));
        return operation;
    }
    void complete() { finish(); }

protected:
    // The entry is logged before a cancelled operation finishes, which is why cancelled ones show
    // as "<name> cancelled"; an uncancelled one stays executing until complete() is called.
    void main() override
    {
        m_log.push_back(m_name + (isCancelled() ? " cancelled" : ""));
        if (isCancelled())
            finish();
    }

private:
    ManualOperation(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) { }
    // A reference to the fixture's vector, which must outlive every operation that writes to it.
    std::vector<std::string>& m_log;
    std::string m_name;
};

struct QueueFixture : testing::Test {
    std::vector<std::string> log;
    std::shared_ptr<OperationQueue> queue = OperationQueue::create();
    // Each operation is added as soon as it is made, so the queue may start early ones before
    // later ones exist; they are returned in the order named.
    std::vector<std::shared_ptr<ManualOperation>> add(std::initializer_list<const char*> names)
    {
        std::vector<std::shared_ptr<ManualOperation>> made;
        for (const char* name : names) {
            made.push_back(ManualOperation::create(log, name));
            queue->addOperation(made.back());
        }
        return made;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(QueueFixture, RunsAtMostTheLimitAndStartsWaitingOnesInOrder)
{
    queue->setMaxConcurrentOperationCount(2);
    auto ops = add({ "a", "b", "c", "d" });
    EXPECT_EQ(log, (Log { "a", "b" }));
    EXPECT_EQ(queue->operationCount(), 4);
    EXPECT_TRUE(ops[0]->isExecuting());
    EXPECT_FALSE(ops[2]->isExecuting());

    // Completing b frees one of the two slots, and c, the first waiting one, is expected to start
    // inside this call; the count drops from 4 to 3.
    ops[1]->complete();
    EXPECT_EQ(log, (Log { "a", "b", "c" }));
    EXPECT_EQ(queue->operationCount(), 3);
    ops[0]->complete();
    ops[2]->complete();
    ops[3]->complete();
    EXPECT_EQ(log, (Log { "a", "b", "c", "d" }));
    EXPECT_EQ(queue->operationCount(), 0);
    EXPECT_TRUE(ops[3]->isFinished());

    // A finished operation does not run again, here or in another queue.
    auto other = OperationQueue::create();
    // ops[0] is finished, so adding it to either queue must neither log a fourth start nor be
    // counted.
    other->addOperation(ops[0]);
    queue->addOperation(ops[0]);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(other->operationCount(), 0);
}

TEST_F(QueueFixture, SuspendedQueueStartsNothingUntilResumed)
{
    queue->setMaxConcurrentOperationCount(1);
    queue->setSuspended(true);
    auto ops = add({ "a", "b" });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(queue->operationCount(), 2);

    queue->setSuspended(false);
    EXPECT_EQ(log, (Log { "a" }));
    // Suspending stops nothing that runs; it holds back what waits.
    queue->setSuspended(true);
    // Completing a frees the slot, but the queue is suspended, so b must wait for the resume
    // below.
    ops[0]->complete();
    EXPECT_EQ(log, (Log { "a" }));
    queue->setSuspended(false);
    EXPECT_EQ(log, (Log { "a", "b" }));
}

TEST_F(QueueFixture, CancelledWaitingOperationReportsAtOnceAndKeepsTheOthersInOrder)
{
    queue->setMaxConcurrentOperationCount(1);
    auto ops = add({ "a", "b", "c" });
    // b is waiting behind a in the single slot, yet cancelling it is expected to start it at once
    // so it logs and finishes; the count falls to 2 and c keeps its place.
    ops[1]->cancel();
    EXPECT_EQ(log, (Log { "a", "b cancelled" }));
    EXPECT_TRUE(ops[1]->isFinished());
    EXPECT_EQ(queue->operationCount(), 2);
    ops[0]->complete();
    EXPECT_EQ(log, (Log { "a", "b cancelled", "c" }));
}

TEST_F(QueueFixture, CancelAllMarksRunningAndWaitingOperations)
{
    queue->setMaxConcurrentOperationCount(1);
    auto ops = add({ "a", "b", "c" });
    queue->cancelAllOperations();
    for (const auto& op : ops)
        EXPECT_TRUE(op->isCancelled());
    // The running one goes on until it ends itself; the waiting ones end at once.
    EXPECT_EQ(log, (Log { "a", "b cancelled", "c cancelled" }));
    // Only a, still running, remains counted.
    EXPECT_EQ(queue->operationCount(), 1);
    ops[0]->complete();
    EXPECT_EQ(queue->operationCount(), 0);
}

TEST_F(QueueFixture, DroppedQueueNeverStartsItsWaitingOperations)
{
    queue->setMaxConcurrentOperationCount(1);
    auto ops = add({ "a", "b" });
    // Drops the fixture's only reference; completing a afterwards is expected not to start b.
    queue.reset();
    ops[0]->complete();
    EXPECT_EQ(log, (Log { "a" }));
    EXPECT_FALSE(ops[1]->isExecuting());
}
