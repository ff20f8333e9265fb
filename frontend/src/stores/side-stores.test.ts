import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import { ErrorStore } from './error-store'
import { LargestFilesStore } from './largest-files-store'
import { deferred } from '../test/deferred'
import { resetStores } from '../test/stores'
import { ChangesStore } from './changes-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
const invoke = vi.mocked(invokeCommand)

beforeEach(() => {
  resetStores()
  invoke.mockReset()
})

// Both panels load in the background while the user goes on: a slow answer for an earlier
// request must never replace the answer for the later one.
const panels = [
  {
    name: 'Changes',
    load: (key: string) => ChangesStore.getState().load(key, '2026-12-01'),
    command: ['where_space_went', { snapshot: 'first', limit: 50 }],
    shown: () => ChangesStore.getState().changes,
    failed: () => ChangesStore.getState().failed,
  },
  {
    name: 'Largest files',
    load: (key: string) => LargestFilesStore.getState().load(key, [key]),
    command: ['largest_files', { pathList: ['first'], limit: 50 }],
    shown: () => LargestFilesStore.getState().files,
    failed: () => LargestFilesStore.getState().failed,
  },
]

describe.each(panels)('$name store', ({ load, command, shown, failed }) => {
  it('sends its command and keeps the answer', async () => {
    invoke.mockResolvedValueOnce(['answer'])
    await load('first')
    expect(invoke).toHaveBeenCalledWith(...command)
    expect(shown()).toEqual(['answer'])
  })

  it('drops an answer that arrives after a later request', async () => {
    const slow = deferred<unknown>()
    invoke.mockReturnValueOnce(slow.promise as Promise<never>).mockResolvedValueOnce(['second'])
    const first = load('first')
    await load('second')
    slow.resolve(['first'])
    await first
    expect(shown()).toEqual(['second'])
  })

  it('lists a failure and marks the panel failed', async () => {
    invoke.mockRejectedValueOnce({ err_code: 1, user_error_string_desc: 'x', library_generated_error_desc: 'N/A' })
    await load('first')
    expect(failed()).toBe(true)
    expect(shown()).toBeUndefined()
    expect(ErrorStore.getState().currentBackendErrors).toHaveLength(1)
  })
})

it('keeps the reason the changes could not be worked out', async () => {
  const reason = 'The snapshot h_1 was saved without names, so it cannot tell where the space went'
  invoke.mockRejectedValueOnce({ err_code: 1, user_error_string_desc: reason, library_generated_error_desc: 'N/A' })
  await ChangesStore.getState().load('h_1', '2026-12-01')
  expect(ChangesStore.getState().failure).toBe(reason)
})
