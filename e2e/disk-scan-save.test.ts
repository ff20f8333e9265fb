// End to end: a saved disk scan appears in the snapshot list.

import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession([3, 4, 1000])

it('saves a disk scan and lists the new snapshot when the home page opens again', async () => {
  const page = await newPage(session.browser)
  // A real disk of this machine is far too large to scan in a test: the disk list offers the
  // fixture folder instead; scanning and saving it are the backend's own.
  await page.route('**/ipc/retreive_disks', (route) =>
    route.fulfill({ json: { ok: [{ name: `${session.fixture.path}/`, desc: 'Fixture disk' }] } }),
  )
  await page.goto(session.server.url)
  await page.getByText('No snapshot files.').waitFor()

  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  await expect(page.getByRole('checkbox', { name: 'Save Snapshot' }).isChecked()).resolves.toBe(true)
  await page.getByRole('button', { name: 'Scan' }).click()

  await page.getByRole('button', { name: 'Back to home' }).click()
  const savedRow = page.getByRole('checkbox', { name: new RegExp(`^Select snapshot [^_]_\\d{12}_${session.fixture.totalSize}$`) })
  await savedRow.waitFor()
  await expect(savedRow.count()).resolves.toBe(1)
  await expect(page.getByText('No snapshot files.').count()).resolves.toBe(0)
})
