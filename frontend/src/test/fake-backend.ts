// A fake backend for page tests, answering by command name.

import { vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'

type Answer = (args: Record<string, unknown>) => unknown

/**
 * Answers invokeCommand by command name (the bridge module must be mocked by the test file)
 * and records every call in order. A name without an answer is refused like the bridge does.
 * `resolve_path` answers the typed path unchanged unless the test answers it.
 */
export function fakeBackend(answers: Record<string, Answer>) {
  const calls: [string, Record<string, unknown>][] = []
  vi.mocked(invokeCommand).mockImplementation(async (name: string, args: object = {}) => {
    calls.push([name, args as Record<string, unknown>])
    const answer = answers[name] ?? (name === 'resolve_path' ? ({ path }: Record<string, unknown>) => path : undefined)
    if (!answer) throw `Command ${name} not found`
    return answer(args as Record<string, unknown>)
  })
  return { calls, names: () => calls.map(([name]) => name) }
}
