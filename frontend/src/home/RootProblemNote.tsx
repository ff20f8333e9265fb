// Why the last scan could not start at the path in the field, in plain words and the system's.

import { rootProblemText } from '../model/root-problem'
import { ScanStore } from '../stores/scan-store'
import { WrappedPath } from '../components/WrappedPath'

/** Shown while the field still holds the path that failed; typing another path hides it. */
export function RootProblemNote({ target }: { target: string }) {
  const note = ScanStore((state) => state.rootProblem)
  if (!note || note.target !== target) return null
  return (
    <div role="alert" className="-mt-3 flex flex-col gap-0.5 text-xs">
      <p className="font-medium text-notice-code">{rootProblemText(note.problem)}</p>
      <p className="break-words text-muted-foreground">
        <WrappedPath text={note.problem.reason} />
      </p>
    </div>
  )
}
